-- System parameters, kept as single TDICTIONARY rows whose CCODE is the parameter's code and
-- whose NAME holds the value as text. Each row is added only where it is missing, with the
-- value the programs assume while it is missing, so running this again changes nothing and
-- never overwrites a value that was set.
--
-- The dictionary categories ('001' to '022'), the vehicle, driver and request states, the
-- partner types, card kinds and payment methods are fixed by the programs and are not rows of
-- the database; docs/database.md lists them.

-- 'A999' organisation name (empty until set in "单位信息")
INSERT INTO TDICTIONARY (CCODE, CODE, NAME, STOP)
  SELECT 'A999', '-1', '', 0 FROM RDB$DATABASE
   WHERE NOT EXISTS (SELECT 1 FROM TDICTIONARY WHERE CCODE = 'A999');
-- 'B999' drivers' default commission per kilometre
INSERT INTO TDICTIONARY (CCODE, CODE, NAME, STOP)
  SELECT 'B999', '-1', '0', 0 FROM RDB$DATABASE
   WHERE NOT EXISTS (SELECT 1 FROM TDICTIONARY WHERE CCODE = 'B999');
-- 'B801' GPS platform switched on ("1") or off
INSERT INTO TDICTIONARY (CCODE, CODE, NAME, STOP)
  SELECT 'B801', '-1', '0', 0 FROM RDB$DATABASE
   WHERE NOT EXISTS (SELECT 1 FROM TDICTIONARY WHERE CCODE = 'B801');
-- 'B802' GPS server address, 'B803' server identifier, 'B804' web address, 'B805' user name,
-- 'B806' password (enciphered)
INSERT INTO TDICTIONARY (CCODE, CODE, NAME, STOP)
  SELECT 'B802', '-1', '', 0 FROM RDB$DATABASE
   WHERE NOT EXISTS (SELECT 1 FROM TDICTIONARY WHERE CCODE = 'B802');
INSERT INTO TDICTIONARY (CCODE, CODE, NAME, STOP)
  SELECT 'B803', '-1', '', 0 FROM RDB$DATABASE
   WHERE NOT EXISTS (SELECT 1 FROM TDICTIONARY WHERE CCODE = 'B803');
INSERT INTO TDICTIONARY (CCODE, CODE, NAME, STOP)
  SELECT 'B804', '-1', '', 0 FROM RDB$DATABASE
   WHERE NOT EXISTS (SELECT 1 FROM TDICTIONARY WHERE CCODE = 'B804');
INSERT INTO TDICTIONARY (CCODE, CODE, NAME, STOP)
  SELECT 'B805', '-1', '', 0 FROM RDB$DATABASE
   WHERE NOT EXISTS (SELECT 1 FROM TDICTIONARY WHERE CCODE = 'B805');
INSERT INTO TDICTIONARY (CCODE, CODE, NAME, STOP)
  SELECT 'B806', '-1', '', 0 FROM RDB$DATABASE
   WHERE NOT EXISTS (SELECT 1 FROM TDICTIONARY WHERE CCODE = 'B806');
-- 'B807' GPS platform port
INSERT INTO TDICTIONARY (CCODE, CODE, NAME, STOP)
  SELECT 'B807', '-1', '89', 0 FROM RDB$DATABASE
   WHERE NOT EXISTS (SELECT 1 FROM TDICTIONARY WHERE CCODE = 'B807');
-- 'SYS_SP' dispatch policy, maintained by hand: flag digits in CODE; a first digit "1" means
-- that every dispatch must name a request. Delivered as "0" (no policy).
INSERT INTO TDICTIONARY (CCODE, CODE, NAME, STOP)
  SELECT 'SYS_SP', '0', '调度策略(编码首位为1时出车必须选择申请单)', 0 FROM RDB$DATABASE
   WHERE NOT EXISTS (SELECT 1 FROM TDICTIONARY WHERE CCODE = 'SYS_SP');
