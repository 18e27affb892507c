#pragma once
namespace db {
class Connection;
}

// The report templates that ship with the program, as rows of TREPORT: a missing code is
// added; a built-in row (FLAG 0) older than the program's template is replaced. Templates an
// administrator uploaded with a newer version, and report-centre reports, are left alone.
// Returns the number of rows added or replaced.
int installBuiltinReports(db::Connection& conn);
