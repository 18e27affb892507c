-- The built-in administrator. An empty PWD stands for the empty password; "jy_dbadmin create
-- --admin-password" (or the first password change) puts a salted hash there. The row is only
-- added where it is missing, so an existing administrator and its password stay as they are.
INSERT INTO TUSER (CODE, PWD, "ADMIN", STOP)
  SELECT 'ADMIN', '', 1, 0 FROM RDB$DATABASE
   WHERE NOT EXISTS (SELECT 1 FROM TUSER WHERE UPPER(CODE) = 'ADMIN');
