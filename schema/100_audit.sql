-- The operation log: one row per change of a business or master-data table, written by the
-- tables' log triggers <TABLE>_LOG in the transaction of the change. The triggers themselves
-- are made from each table's columns by jy_dbadmin (schema/AuditLog.cpp), see docs/database.md.
-- The changed columns are in CHANGES, or in CHANGESLONG when their text is longer than 2000
-- characters (a text column is far cheaper to write than a BLOB).
CREATE TABLE TAUDITLOG (
  AUTOID    NUMERIC(15,0) NOT NULL,
  LOGTIME   TIMESTAMP NOT NULL,
  USERCODE  VARCHAR(60),
  HOSTNAME  VARCHAR(255),
  TABLENAME VARCHAR(31) NOT NULL,
  RECKEY    VARCHAR(100) NOT NULL,
  IDENT     VARCHAR(400),
  ACTION    CHAR(1) NOT NULL,
  CHANGES   VARCHAR(2000),
  CHANGESLONG BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_TAUDITLOG PRIMARY KEY (AUTOID)
);

CREATE SEQUENCE GEN_TAUDITLOG;

-- a record's history; the newest entries first and the purge by date
CREATE INDEX IX_TAUDITLOG_REC ON TAUDITLOG (TABLENAME, RECKEY);
CREATE DESCENDING INDEX IX_TAUDITLOG_TIME ON TAUDITLOG (LOGTIME);

-- how many months the log keeps (0: everything)
INSERT INTO TDICTIONARY (CCODE, CODE, NAME, STOP)
  SELECT 'B901', '-1', '0', 0 FROM RDB$DATABASE
   WHERE NOT EXISTS (SELECT 1 FROM TDICTIONARY WHERE CCODE = 'B901');

-- the window and its print right
UPDATE OR INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('0605', '06', '操作日志', '00\06') MATCHING (CODE);
UPDATE OR INSERT INTO TAUTHLIST (CODE, PCODE, NAME, PATH) VALUES ('060505', '0605', '打印', '00\06\0605') MATCHING (CODE);

SET TERM ^ ;

-- A change text (CHANGES, or the first 8191 characters of CHANGESLONG) as a reader sees it: "列: 原值 → 新值; …" (NULL shown as "(空)"; a deleted row's empty columns left out), for the
-- log window's list, its print and its export. Long texts are cut at 4000 characters.
CREATE OR ALTER FUNCTION JY_LOG_TEXT (S VARCHAR(8191)) RETURNS VARCHAR(4000) DETERMINISTIC
AS
DECLARE o VARCHAR(4000) = '';
DECLARE item VARCHAR(2200);
DECLARE p INTEGER = 1;
DECLARE q INTEGER;
DECLARE n INTEGER;
DECLARE k INTEGER;
DECLARE empty SMALLINT;
DECLARE pair SMALLINT;
BEGIN
  IF (S IS NULL) THEN RETURN NULL;
  WHILE (p <= CHAR_LENGTH(s)) DO
  BEGIN
    q = POSITION('=', s, p);
    IF (q = 0) THEN LEAVE;
    item = SUBSTRING(s FROM p FOR q - p) || ': ';
    p = q + 1;
    k = 0;
    empty = 0;
    pair = 0;
    WHILE (k < 2) DO
    BEGIN
      IF (SUBSTRING(s FROM p FOR 1) = '-') THEN
      BEGIN
        item = item || '(空)';
        IF (k = 0) THEN empty = 1;
        p = p + 1;
      END ELSE IF (SUBSTRING(s FROM p FOR 1) = '#') THEN
      BEGIN
        q = POSITION('|', s, p);
        n = POSITION('>', s, p);
        IF (n > 0 AND n < q) THEN q = n;
        IF (q = 0) THEN q = CHAR_LENGTH(s) + 1;
        item = item || SUBSTRING(s FROM p + 1 FOR q - p - 1);
        p = q;
      END ELSE
      BEGIN
        q = POSITION(':', s, p);
        IF (q = 0) THEN q = CHAR_LENGTH(s);
        n = CAST(SUBSTRING(s FROM p FOR q - p) AS INTEGER);
        item = item || SUBSTRING(s FROM q + 1 FOR n);
        p = q + 1 + n;
      END
      k = k + 1;
      IF (SUBSTRING(s FROM p FOR 1) = '>') THEN
      BEGIN
        item = item || ' → ';
        pair = 1;
        p = p + 1;
      END ELSE
        k = 2;
    END
    p = p + 1;
    -- a deleted row's empty columns are left out
    IF (empty = 1 AND pair = 0) THEN CONTINUE;
    IF (CHAR_LENGTH(o) + CHAR_LENGTH(item) + 2 > 4000) THEN
    BEGIN
      o = SUBSTRING(o FROM 1 FOR 3996) || ' …';
      LEAVE;
    END
    o = CASE WHEN o = '' THEN item ELSE o || '; ' || item END;
  END
  RETURN o;
END^

SET TERM ; ^
