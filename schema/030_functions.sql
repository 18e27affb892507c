-- Functions, procedures and exceptions that the rules of 040_rules.sql share.

SET TERM ^ ;

-- The refusals of the rules. The windows check the same things first, with their own
-- messages; these are the last line for every other writer (imports, tools, scripts).
CREATE OR ALTER EXCEPTION JY_CARD_NONE '对不起,油电卡号不能为空!'^
CREATE OR ALTER EXCEPTION JY_CARD_UNKNOWN '对不起,油电卡号"@1"不存在!'^
CREATE OR ALTER EXCEPTION JY_MAINCARD_NONE '充值方式是"主卡充副卡"时,主卡编号不能为空!'^
CREATE OR ALTER EXCEPTION JY_MAINCARD_UNKNOWN '对不起,主卡编号"@1"不存在!'^
CREATE OR ALTER EXCEPTION JY_ETC_NONE '对不起,ETC卡号不能为空!'^
CREATE OR ALTER EXCEPTION JY_ETC_UNKNOWN '对不起,ETC卡号"@1"不存在!'^
CREATE OR ALTER EXCEPTION JY_CAR_UNKNOWN '对不起,车辆(AUTOID @1)不存在!'^

-- ADDMONTH(date, months): the date moved by whole months, forwards or backwards.
-- A day that the target month lacks becomes that month's last day
-- (31 January + 1 month = 28 or 29 February). NULL in, NULL out.
CREATE OR ALTER FUNCTION ADDMONTH (D DATE, M INTEGER) RETURNS DATE DETERMINISTIC AS
BEGIN
  IF (D IS NULL OR M IS NULL) THEN RETURN NULL;
  RETURN DATEADD(MONTH, M, D);
END^

-- Recomputes the trip figures of one vehicle from its trips: the highest return mileage
-- (empty readings count as 0), the number of trips and the latest expected return.
-- The vehicle row is only touched when a figure differs.
CREATE OR ALTER PROCEDURE JY_CAR_TRIPSTATS (CARID NUMERIC(15,0)) AS
DECLARE VARIABLE MAXLC NUMERIC(15,8);
DECLARE VARIABLE CNT INTEGER;
DECLARE VARIABLE MAXFH TIMESTAMP;
BEGIN
  IF (CARID IS NULL) THEN EXIT;
  SELECT MAX(COALESCE(SCLC, 0)), COUNT(*), MAX(YJFH) FROM TCCGL WHERE CARID = :CARID
    INTO :MAXLC, :CNT, :MAXFH;
  RDB$SET_CONTEXT('USER_TRANSACTION', 'JY_TRIPSTATS', '1');
  UPDATE TCAR SET MAXSCLC = :MAXLC, MAXCCCS = :CNT, MAXYJFH = :MAXFH
   WHERE AUTOID = :CARID
     AND (MAXSCLC IS DISTINCT FROM :MAXLC OR MAXCCCS IS DISTINCT FROM :CNT OR MAXYJFH IS DISTINCT FROM :MAXFH);
  RDB$SET_CONTEXT('USER_TRANSACTION', 'JY_TRIPSTATS', NULL);
END^

-- The same figures after one more trip of the vehicle, without reading its other trips.
CREATE OR ALTER PROCEDURE JY_CAR_TRIPADDED (CARID NUMERIC(15,0), SCLC NUMERIC(15,8), YJFH TIMESTAMP) AS
DECLARE VARIABLE LC NUMERIC(15,8);
BEGIN
  IF (CARID IS NULL) THEN EXIT;
  LC = COALESCE(SCLC, 0);
  RDB$SET_CONTEXT('USER_TRANSACTION', 'JY_TRIPSTATS', '1');
  UPDATE TCAR SET
    MAXSCLC = CASE WHEN MAXSCLC IS NULL OR MAXSCLC < :LC THEN :LC ELSE MAXSCLC END,
    MAXCCCS = COALESCE(MAXCCCS, 0) + 1,
    MAXYJFH = CASE WHEN MAXYJFH IS NULL OR MAXYJFH < :YJFH THEN :YJFH ELSE MAXYJFH END
   WHERE AUTOID = :CARID;
  RDB$SET_CONTEXT('USER_TRANSACTION', 'JY_TRIPSTATS', NULL);
END^

-- A driver's state follows the trips and leave: '出车' while one of the driver's trips has no
-- return time, else '其它' while a leave of the driver is not finished (FLAG <> 1 and its end,
-- if any, not yet passed), else '空闲'.
CREATE OR ALTER PROCEDURE JY_DRIVER_STATE (DRIVERID NUMERIC(15,0)) AS
DECLARE VARIABLE S VARCHAR(100);
BEGIN
  IF (DRIVERID IS NULL OR DRIVERID <= 0) THEN EXIT;
  IF (EXISTS (SELECT 1 FROM TCCGL T WHERE T.DRIVERID = :DRIVERID AND T.SCDATE IS NULL)) THEN
    S = '出车';
  ELSE IF (EXISTS (SELECT 1 FROM TBSJ L WHERE L.DRIVERID = :DRIVERID AND COALESCE(L.FLAG, 0) <> 1
                     AND (L.SJDATE IS NULL OR L.SJDATE > CURRENT_TIMESTAMP))) THEN
    S = '其它';
  ELSE
    S = '空闲';
  UPDATE TDRIVER SET STATUS = :S WHERE AUTOID = :DRIVERID AND STATUS IS DISTINCT FROM :S;
END^

-- The amount a card booking moves: DELTA rounded once, half away from zero, to the two places
-- of a balance. A booking and its reversal pass the same amount with opposite signs and
-- ROUND is symmetric about zero, so together they leave a balance exactly where it was,
-- however many places the booked column holds (fuel amounts and tolls hold eight).
CREATE OR ALTER FUNCTION JY_CARD_AMOUNT (DELTA NUMERIC(15,8)) RETURNS NUMERIC(15,2) DETERMINISTIC AS
BEGIN
  RETURN COALESCE(ROUND(DELTA, 2), 0);
END^

-- Changes the balance of the fuel or charging card with this number by JY_CARD_AMOUNT(DELTA).
CREATE OR ALTER PROCEDURE JY_YCARD_ADD (CODE VARCHAR(60), DELTA NUMERIC(15,8)) AS
DECLARE VARIABLE AMOUNT NUMERIC(15,2);
BEGIN
  AMOUNT = JY_CARD_AMOUNT(DELTA);
  IF (CODE IS NULL OR CODE = '' OR AMOUNT = 0) THEN EXIT;
  RDB$SET_CONTEXT('USER_TRANSACTION', 'JY_BALANCE', '1');
  UPDATE TYCARD SET YE = COALESCE(YE, 0) + :AMOUNT WHERE CODE = :CODE;
  RDB$SET_CONTEXT('USER_TRANSACTION', 'JY_BALANCE', NULL);
END^

-- Changes the balance of the ETC card with this number by JY_CARD_AMOUNT(DELTA).
CREATE OR ALTER PROCEDURE JY_ETC_ADD (CODE VARCHAR(120), DELTA NUMERIC(15,8)) AS
DECLARE VARIABLE AMOUNT NUMERIC(15,2);
BEGIN
  AMOUNT = JY_CARD_AMOUNT(DELTA);
  IF (CODE IS NULL OR CODE = '' OR AMOUNT = 0) THEN EXIT;
  RDB$SET_CONTEXT('USER_TRANSACTION', 'JY_BALANCE', '1');
  UPDATE TETC SET YE = COALESCE(YE, 0) + :AMOUNT WHERE CODE = :CODE;
  RDB$SET_CONTEXT('USER_TRANSACTION', 'JY_BALANCE', NULL);
END^

-- Puts a vehicle that is out ('出车') back to '可用' unless another of its trips is still open.
CREATE OR ALTER PROCEDURE JY_CAR_TRIP_ENDED (CARID NUMERIC(15,0)) AS
BEGIN
  IF (CARID IS NULL) THEN EXIT;
  IF (NOT EXISTS (SELECT 1 FROM TCCGL T WHERE T.CARID = :CARID AND T.SCDATE IS NULL)) THEN
    UPDATE TCAR SET STATUS = '可用' WHERE AUTOID = :CARID AND STATUS = '出车';
END^

-- Puts a vehicle at the workshop ('维修') back to '可用' unless another of its visits is still open.
CREATE OR ALTER PROCEDURE JY_CAR_VISIT_ENDED (CARID NUMERIC(15,0)) AS
BEGIN
  IF (CARID IS NULL) THEN EXIT;
  IF (NOT EXISTS (SELECT 1 FROM TWXGL W WHERE W.CARID = :CARID AND W.QCDATE IS NULL)) THEN
    UPDATE TCAR SET STATUS = '可用' WHERE AUTOID = :CARID AND STATUS = '维修';
END^

SET TERM ; ^
