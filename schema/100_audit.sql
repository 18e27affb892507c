-- The operation log: one row per change of a business or master-data table, written by the
-- tables' log triggers <TABLE>_LOG in the transaction of the change. The triggers themselves
-- are made from each table's columns by jy_dbadmin (schema/AuditLog.cpp), see docs/database.md.
CREATE TABLE TAUDITLOG (
  AUTOID    NUMERIC(15,0) NOT NULL,
  LOGTIME   TIMESTAMP NOT NULL,
  USERCODE  VARCHAR(60),
  HOSTNAME  VARCHAR(255),
  TABLENAME VARCHAR(31) NOT NULL,
  RECKEY    VARCHAR(100) NOT NULL,
  IDENT     VARCHAR(400),
  ACTION    CHAR(1) NOT NULL,
  CHANGES   BLOB SUB_TYPE TEXT,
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
