jy_add_test(tst_columnletters SOURCES tst_columnletters.cpp LIBS jy_import)
