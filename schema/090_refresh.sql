-- Brings the values that the rules keep up to date with the rows already present: after an
-- upgrade of a database whose rules were missing or different, every vehicle's trip figures
-- follow its trips. On a database whose figures are right this changes nothing.
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE VARIABLE ID NUMERIC(15,0);
BEGIN
  FOR SELECT AUTOID FROM TCAR INTO :ID DO
    EXECUTE PROCEDURE JY_CAR_TRIPSTATS(:ID);
END^
SET TERM ; ^
