jy_add_test(tst_columnletters SOURCES tst_columnletters.cpp LIBS jy_import)
jy_add_test(tst_workbookopen SOURCES tst_workbookopen.cpp LIBS jy_import jy_sheetfixtures)
