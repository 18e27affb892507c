#pragma once
// Lets the list windows print through the report engine (templates from TREPORT, kept in the
// "report" folder beside the program).
void installReportPrinting();
