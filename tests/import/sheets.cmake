jy_add_test(tst_columnletters SOURCES tst_columnletters.cpp LIBS jy_import)
jy_add_test(tst_workbookopen SOURCES tst_workbookopen.cpp LIBS jy_import jy_sheetfixtures)
jy_add_test(tst_workbookcells SOURCES tst_workbookcells.cpp LIBS jy_import jy_sheetfixtures PkgConfig::FREEXL)
jy_add_test(tst_cellvalues SOURCES tst_cellvalues.cpp LIBS jy_import)
