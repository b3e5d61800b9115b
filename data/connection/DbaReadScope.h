#pragma once

// One transaction for a read made of several statements, committed when the scope
// ends. Without it every statement, and every column description the driver looks
// up for a reader's record, starts and commits a transaction of its own, each a
// synchronous write of the database header. Inside a transaction the caller
// already opened, the scope does nothing. Readers made inside the scope must be
// gone before it ends.
class TDbaReadScope {
public:
    TDbaReadScope();
    ~TDbaReadScope();
    TDbaReadScope(const TDbaReadScope &) = delete;
    TDbaReadScope &operator=(const TDbaReadScope &) = delete;

private:
    bool m_own = false;
};
