# Tests of the import engine (schemes, column expressions, the kinds' rules, the row loop),
# on sheets held in memory.
jy_add_test(tst_import_values SOURCES tst_import_values.cpp LIBS jy_import)
jy_add_test(tst_import_run SOURCES tst_import_run.cpp LIBS jy_import DB)
jy_add_test(tst_import_command SOURCES tst_import_command.cpp LIBS jy_dbadmin_lib jy_sheetfixtures DB)
jy_add_test(tst_import_hostile SOURCES tst_import_hostile.cpp LIBS jy_dbadmin_lib jy_sheetfixtures DB)
