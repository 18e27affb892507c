-- Rules that the database keeps by itself: vehicle and driver states, request state,
-- the names and figures copied into trips and vehicles, and card balances.
-- docs/database.md lists every rule, including what happens on edits and deletions.

SET TERM ^ ;

-- ---------------------------------------------------------------------------------------------
-- Trips (TCCGL)
-- ---------------------------------------------------------------------------------------------

-- The department and driver names of a trip always follow its keys.
CREATE OR ALTER TRIGGER TCCGL_BIU0 FOR TCCGL ACTIVE BEFORE INSERT OR UPDATE POSITION 10 AS
BEGIN
  NEW.DEPTNAME = NULL;
  IF (NEW.DEPTID IS NOT NULL) THEN
    NEW.DEPTNAME = (SELECT FIRST 1 D.NAME FROM TDEPARTMENT D WHERE D.AUTOID = NEW.DEPTID);
  NEW.DRIVERNAME = NULL;
  IF (NEW.DRIVERID IS NOT NULL) THEN
    NEW.DRIVERNAME = (SELECT FIRST 1 R.NAME FROM TDRIVER R WHERE R.AUTOID = NEW.DRIVERID);
END^

-- Tolls are charged only to an ETC card that exists: a trip that charges tolls (rounded to the
-- cent, not zero) to an unknown card is refused, when it is stored and when its card or tolls
-- change. Tolls without a card are charged to no card.
CREATE OR ALTER TRIGGER TCCGL_BIU1 FOR TCCGL ACTIVE BEFORE INSERT OR UPDATE POSITION 20 AS
BEGIN
  IF (UPDATING AND NEW.ETC IS NOT DISTINCT FROM OLD.ETC AND NEW.ETCGLF IS NOT DISTINCT FROM OLD.ETCGLF) THEN EXIT;
  IF (COALESCE(NEW.ETC, '') <> '' AND JY_CARD_AMOUNT(NEW.ETCGLF) <> 0
      AND NOT EXISTS (SELECT 1 FROM TETC C WHERE C.CODE = NEW.ETC)) THEN
    EXCEPTION JY_ETC_UNKNOWN USING (NEW.ETC);
END^

CREATE OR ALTER TRIGGER TCCGL_AI0 FOR TCCGL ACTIVE AFTER INSERT POSITION 10 AS
BEGIN
  -- A dispatch puts the vehicle out; a trip stored with its return already done does not.
  IF (NEW.SCDATE IS NULL) THEN
    UPDATE TCAR SET STATUS = '出车' WHERE AUTOID = NEW.CARID AND STATUS IS DISTINCT FROM '出车';
  -- The request that the trip serves is dispatched.
  IF (NEW.APPID IS NOT NULL) THEN
    UPDATE TUSEQUESTION SET STATUS = 2, CCDID = NEW.AUTOID WHERE AUTOID = NEW.APPID;
  EXECUTE PROCEDURE JY_CAR_TRIPADDED(NEW.CARID, NEW.SCLC, NEW.YJFH);
  EXECUTE PROCEDURE JY_DRIVER_STATE(NEW.DRIVERID);
  -- Tolls paid by ETC card are charged to that card.
  IF (NEW.ETC IS NOT NULL AND NEW.ETC <> '') THEN
    EXECUTE PROCEDURE JY_ETC_ADD(NEW.ETC, -COALESCE(NEW.ETCGLF, 0));
END^

CREATE OR ALTER TRIGGER TCCGL_AU0 FOR TCCGL ACTIVE AFTER UPDATE POSITION 10 AS
BEGIN
  -- Vehicle state: a trip that was open and is now returned (or moved to another vehicle)
  -- frees its old vehicle; a trip that is open now and was not (return data deleted, or moved)
  -- puts its vehicle out.
  IF (OLD.SCDATE IS NULL AND (NEW.SCDATE IS NOT NULL OR NEW.CARID IS DISTINCT FROM OLD.CARID)) THEN
    EXECUTE PROCEDURE JY_CAR_TRIP_ENDED(OLD.CARID);
  IF (NEW.SCDATE IS NULL AND (OLD.SCDATE IS NOT NULL OR NEW.CARID IS DISTINCT FROM OLD.CARID)) THEN
    UPDATE TCAR SET STATUS = '出车' WHERE AUTOID = NEW.CARID AND STATUS IS DISTINCT FROM '出车';

  -- Request: a trip that now serves another request releases the old one.
  IF (NEW.APPID IS DISTINCT FROM OLD.APPID) THEN
  BEGIN
    IF (OLD.APPID IS NOT NULL) THEN
      UPDATE TUSEQUESTION SET STATUS = 1, CCDID = NULL WHERE AUTOID = OLD.APPID AND CCDID = OLD.AUTOID;
    IF (NEW.APPID IS NOT NULL) THEN
      UPDATE TUSEQUESTION SET STATUS = 2, CCDID = NEW.AUTOID WHERE AUTOID = NEW.APPID;
  END

  IF (NEW.CARID IS DISTINCT FROM OLD.CARID OR NEW.SCLC IS DISTINCT FROM OLD.SCLC
      OR NEW.YJFH IS DISTINCT FROM OLD.YJFH) THEN
  BEGIN
    EXECUTE PROCEDURE JY_CAR_TRIPSTATS(NEW.CARID);
    IF (OLD.CARID IS DISTINCT FROM NEW.CARID) THEN EXECUTE PROCEDURE JY_CAR_TRIPSTATS(OLD.CARID);
  END

  IF (NEW.DRIVERID IS DISTINCT FROM OLD.DRIVERID OR (NEW.SCDATE IS NULL) <> (OLD.SCDATE IS NULL)) THEN
  BEGIN
    EXECUTE PROCEDURE JY_DRIVER_STATE(NEW.DRIVERID);
    IF (OLD.DRIVERID IS DISTINCT FROM NEW.DRIVERID) THEN EXECUTE PROCEDURE JY_DRIVER_STATE(OLD.DRIVERID);
  END

  -- ETC tolls: the old charge is given back and the new one taken.
  IF (NEW.ETC IS DISTINCT FROM OLD.ETC OR NEW.ETCGLF IS DISTINCT FROM OLD.ETCGLF) THEN
  BEGIN
    IF (OLD.ETC IS NOT NULL AND OLD.ETC <> '') THEN
      EXECUTE PROCEDURE JY_ETC_ADD(OLD.ETC, COALESCE(OLD.ETCGLF, 0));
    IF (NEW.ETC IS NOT NULL AND NEW.ETC <> '') THEN
      EXECUTE PROCEDURE JY_ETC_ADD(NEW.ETC, -COALESCE(NEW.ETCGLF, 0));
  END
END^

CREATE OR ALTER TRIGGER TCCGL_AD0 FOR TCCGL ACTIVE AFTER DELETE POSITION 10 AS
BEGIN
  -- A deleted open trip (for example by "取消出车") no longer holds its vehicle.
  IF (OLD.SCDATE IS NULL) THEN
    EXECUTE PROCEDURE JY_CAR_TRIP_ENDED(OLD.CARID);
  -- The request it served is back to "decided by the leader".
  UPDATE TUSEQUESTION SET STATUS = 1, CCDID = NULL WHERE CCDID = OLD.AUTOID;
  EXECUTE PROCEDURE JY_CAR_TRIPSTATS(OLD.CARID);
  EXECUTE PROCEDURE JY_DRIVER_STATE(OLD.DRIVERID);
  IF (OLD.ETC IS NOT NULL AND OLD.ETC <> '') THEN
    EXECUTE PROCEDURE JY_ETC_ADD(OLD.ETC, COALESCE(OLD.ETCGLF, 0));
END^

-- ---------------------------------------------------------------------------------------------
-- Maintenance visits (TWXGL)
-- ---------------------------------------------------------------------------------------------

-- A visit registered without a collection date puts the vehicle into the workshop.
-- The maintenance import brings in past visits that must not move any vehicle: its
-- transaction sets the context variable JY_VISIT_IMPORT, and the rule leaves the state alone
-- for that transaction only (other workstations are not affected meanwhile).
CREATE OR ALTER TRIGGER TWXGL_BI0 FOR TWXGL ACTIVE BEFORE INSERT POSITION 10 AS
BEGIN
  IF (NEW.QCDATE IS NULL AND RDB$GET_CONTEXT('USER_TRANSACTION', 'JY_VISIT_IMPORT') IS NULL) THEN
    UPDATE TCAR SET STATUS = '维修' WHERE AUTOID = NEW.CARID AND STATUS IS DISTINCT FROM '维修';
END^

CREATE OR ALTER TRIGGER TWXGL_AU0 FOR TWXGL ACTIVE AFTER UPDATE POSITION 10 AS
BEGIN
  -- Collection (or the visit moved to another vehicle) frees the old vehicle.
  IF (OLD.QCDATE IS NULL AND (NEW.QCDATE IS NOT NULL OR NEW.CARID IS DISTINCT FROM OLD.CARID)) THEN
    EXECUTE PROCEDURE JY_CAR_VISIT_ENDED(OLD.CARID);
  -- Collection removed (or an open visit moved): the vehicle is at the workshop again.
  IF (NEW.QCDATE IS NULL AND (OLD.QCDATE IS NOT NULL OR NEW.CARID IS DISTINCT FROM OLD.CARID)) THEN
    UPDATE TCAR SET STATUS = '维修' WHERE AUTOID = NEW.CARID AND STATUS IS DISTINCT FROM '维修';
END^

CREATE OR ALTER TRIGGER TWXGL_AD0 FOR TWXGL ACTIVE AFTER DELETE POSITION 10 AS
BEGIN
  -- A deleted open visit no longer holds its vehicle at the workshop.
  IF (OLD.QCDATE IS NULL) THEN
    EXECUTE PROCEDURE JY_CAR_VISIT_ENDED(OLD.CARID);
  -- Its part lines go with it, in the same transaction.
  IF (OLD.PCODE IS NOT NULL AND OLD.PCODE <> '') THEN
    DELETE FROM TWXMX WHERE PCODE = OLD.PCODE;
END^

-- ---------------------------------------------------------------------------------------------
-- Leave (TBSJ): drivers' state
-- ---------------------------------------------------------------------------------------------

CREATE OR ALTER TRIGGER TBSJ_AIUD0 FOR TBSJ ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    EXECUTE PROCEDURE JY_DRIVER_STATE(NEW.DRIVERID);
  ELSE IF (DELETING) THEN
    EXECUTE PROCEDURE JY_DRIVER_STATE(OLD.DRIVERID);
  ELSE IF (NEW.DRIVERID IS DISTINCT FROM OLD.DRIVERID OR NEW.FLAG IS DISTINCT FROM OLD.FLAG
           OR NEW.SJDATE IS DISTINCT FROM OLD.SJDATE) THEN
  BEGIN
    EXECUTE PROCEDURE JY_DRIVER_STATE(NEW.DRIVERID);
    IF (OLD.DRIVERID IS DISTINCT FROM NEW.DRIVERID) THEN EXECUTE PROCEDURE JY_DRIVER_STATE(OLD.DRIVERID);
  END
END^

-- ---------------------------------------------------------------------------------------------
-- Card balances
-- ---------------------------------------------------------------------------------------------

-- Nothing is booked against nothing. A top-up names a card that exists; one paid from a main
-- card ("主卡充副卡", or any filled ZKCODE) names a main card that exists. Checked when a
-- top-up is stored and when its card, main card, method or amount change, so an older top-up
-- whose card is gone can still be annotated or deleted.
CREATE OR ALTER TRIGGER TCZJL_BIU0 FOR TCZJL ACTIVE BEFORE INSERT OR UPDATE POSITION 10 AS
BEGIN
  IF (UPDATING AND NEW.CODE IS NOT DISTINCT FROM OLD.CODE AND NEW.ZKCODE IS NOT DISTINCT FROM OLD.ZKCODE
      AND NEW.FKFS IS NOT DISTINCT FROM OLD.FKFS AND NEW.FSE IS NOT DISTINCT FROM OLD.FSE) THEN EXIT;
  IF (COALESCE(NEW.CODE, '') = '') THEN
    EXCEPTION JY_CARD_NONE;
  IF (NOT EXISTS (SELECT 1 FROM TYCARD C WHERE C.CODE = NEW.CODE)) THEN
    EXCEPTION JY_CARD_UNKNOWN USING (NEW.CODE);
  IF (COALESCE(NEW.ZKCODE, '') <> '') THEN
  BEGIN
    IF (NOT EXISTS (SELECT 1 FROM TYCARD C WHERE C.CODE = NEW.ZKCODE)) THEN
      EXCEPTION JY_MAINCARD_UNKNOWN USING (NEW.ZKCODE);
  END
  ELSE IF (NEW.FKFS = '主卡充副卡') THEN
    EXCEPTION JY_MAINCARD_NONE;
END^

-- Fuel and charging card top-ups: the card gains the amount; a main card that paid loses it.
-- A deleted top-up is reversed; an edited one is reversed and booked again.
CREATE OR ALTER TRIGGER TCZJL_AIUD0 FOR TCZJL ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (UPDATING AND NEW.CODE IS NOT DISTINCT FROM OLD.CODE AND NEW.FSE IS NOT DISTINCT FROM OLD.FSE
      AND NEW.ZKCODE IS NOT DISTINCT FROM OLD.ZKCODE) THEN EXIT;
  IF (UPDATING OR DELETING) THEN
  BEGIN
    EXECUTE PROCEDURE JY_YCARD_ADD(OLD.CODE, -COALESCE(OLD.FSE, 0));
    EXECUTE PROCEDURE JY_YCARD_ADD(OLD.ZKCODE, COALESCE(OLD.FSE, 0));
  END
  IF (INSERTING OR UPDATING) THEN
  BEGIN
    EXECUTE PROCEDURE JY_YCARD_ADD(NEW.CODE, COALESCE(NEW.FSE, 0));
    EXECUTE PROCEDURE JY_YCARD_ADD(NEW.ZKCODE, -COALESCE(NEW.FSE, 0));
  END
END^

-- An ETC top-up names an ETC card that exists (checked as for fuel-card top-ups).
CREATE OR ALTER TRIGGER TETCCZJL_BIU0 FOR TETCCZJL ACTIVE BEFORE INSERT OR UPDATE POSITION 10 AS
BEGIN
  IF (UPDATING AND NEW.CODE IS NOT DISTINCT FROM OLD.CODE AND NEW.FSE IS NOT DISTINCT FROM OLD.FSE) THEN EXIT;
  IF (COALESCE(NEW.CODE, '') = '') THEN
    EXCEPTION JY_ETC_NONE;
  IF (NOT EXISTS (SELECT 1 FROM TETC C WHERE C.CODE = NEW.CODE)) THEN
    EXCEPTION JY_ETC_UNKNOWN USING (NEW.CODE);
END^

-- ETC top-ups: the card gains the amount; deletes and edits as for fuel cards.
CREATE OR ALTER TRIGGER TETCCZJL_AIUD0 FOR TETCCZJL ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (UPDATING AND NEW.CODE IS NOT DISTINCT FROM OLD.CODE AND NEW.FSE IS NOT DISTINCT FROM OLD.FSE) THEN EXIT;
  IF (UPDATING OR DELETING) THEN
    EXECUTE PROCEDURE JY_ETC_ADD(OLD.CODE, -COALESCE(OLD.FSE, 0));
  IF (INSERTING OR UPDATING) THEN
    EXECUTE PROCEDURE JY_ETC_ADD(NEW.CODE, COALESCE(NEW.FSE, 0));
END^

-- A fuel or charging record names a vehicle that exists, and a record paid by card (YCODE
-- filled, or the method "油卡" or "电卡") a card that exists. A record paid otherwise keeps
-- an empty card. Checked when a record is stored and when the values concerned change.
CREATE OR ALTER TRIGGER TJYGL_BIU0 FOR TJYGL ACTIVE BEFORE INSERT OR UPDATE POSITION 10 AS
BEGIN
  IF (NEW.CARID IS NOT NULL AND (INSERTING OR NEW.CARID IS DISTINCT FROM OLD.CARID)
      AND NOT EXISTS (SELECT 1 FROM TCAR V WHERE V.AUTOID = NEW.CARID)) THEN
    EXCEPTION JY_CAR_UNKNOWN USING (NEW.CARID);
  IF (UPDATING AND NEW.YCODE IS NOT DISTINCT FROM OLD.YCODE AND NEW.JYFS IS NOT DISTINCT FROM OLD.JYFS
      AND NEW.MONEY IS NOT DISTINCT FROM OLD.MONEY) THEN EXIT;
  IF (COALESCE(NEW.YCODE, '') <> '') THEN
  BEGIN
    IF (NOT EXISTS (SELECT 1 FROM TYCARD C WHERE C.CODE = NEW.YCODE)) THEN
      EXCEPTION JY_CARD_UNKNOWN USING (NEW.YCODE);
  END
  ELSE IF (NEW.JYFS IN ('油卡', '电卡')) THEN
    EXCEPTION JY_CARD_NONE;
END^

-- Fuel and charging records paid by card (YCODE filled): the card pays MONEY.
-- A deleted record gives the amount back; an edit of amount or card charges the difference.
-- Every booking moves the amount rounded once to the cent (JY_CARD_AMOUNT), so a charge and
-- its refund are equal.
CREATE OR ALTER TRIGGER TJYGL_AIUD0 FOR TJYGL ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
  IF (UPDATING AND NEW.YCODE IS NOT DISTINCT FROM OLD.YCODE AND NEW.MONEY IS NOT DISTINCT FROM OLD.MONEY) THEN EXIT;
  IF (UPDATING OR DELETING) THEN
    EXECUTE PROCEDURE JY_YCARD_ADD(OLD.YCODE, COALESCE(OLD.MONEY, 0));
  IF (INSERTING OR UPDATING) THEN
    EXECUTE PROCEDURE JY_YCARD_ADD(NEW.YCODE, -COALESCE(NEW.MONEY, 0));
END^

-- A card's balance is written by the rules above only. A client that writes the row back with
-- an old balance (or any other balance) leaves the balance as it is. A new card may be
-- created with an opening balance. The context variable JY_BALANCE, which the booking
-- procedures set around their own update, guards against such stale writes; it is no
-- protection against a client that sets it itself (every workstation uses the same account).
CREATE OR ALTER TRIGGER TYCARD_BIU0 FOR TYCARD ACTIVE BEFORE INSERT OR UPDATE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    NEW.YE = COALESCE(NEW.YE, 0);
  ELSE IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'JY_BALANCE') IS DISTINCT FROM '1') THEN
    NEW.YE = OLD.YE;
END^

CREATE OR ALTER TRIGGER TETC_BIU0 FOR TETC ACTIVE BEFORE INSERT OR UPDATE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
    NEW.YE = COALESCE(NEW.YE, 0);
  ELSE IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'JY_BALANCE') IS DISTINCT FROM '1') THEN
    NEW.YE = OLD.YE;
END^

-- The trip figures of a vehicle are written by JY_CAR_TRIPSTATS only; a client that writes the
-- vehicle row back leaves them as they are, and a new vehicle starts without trips.
CREATE OR ALTER TRIGGER TCAR_BIU0 FOR TCAR ACTIVE BEFORE INSERT OR UPDATE POSITION 10 AS
BEGIN
  IF (INSERTING) THEN
  BEGIN
    NEW.MAXSCLC = NULL;
    NEW.MAXCCCS = 0;
    NEW.MAXYJFH = NULL;
  END
  ELSE IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'JY_TRIPSTATS') IS DISTINCT FROM '1') THEN
  BEGIN
    NEW.MAXSCLC = OLD.MAXSCLC;
    NEW.MAXCCCS = OLD.MAXCCCS;
    NEW.MAXYJFH = OLD.MAXYJFH;
  END
END^

SET TERM ; ^
