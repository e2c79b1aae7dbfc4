#pragma once

#include "common/apperror.h"
#include "database.h"

// One short transaction that writes, begun when the object is made (waiting for another
// station's lock up to the connection's timeout), kept by commit(), rolled back when the
// object goes without it: a failure half-way leaves the base as it was.
class WriteTransaction {
  public:
    explicit WriteTransaction(Database db) : m_db(std::move(db)) { m_db.beginWrite(); }
    ~WriteTransaction() {
        if (m_open) {
            try {
                m_db.rollback();
            } catch (const AppError&) {
                // A transaction the base already ended: nothing more to undo.
            }
        }
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    // See Database::commit(): after a server's lost answer it may throw NotCommitted or
    // CommitUndecided, or say the work was kept all the same.
    Database::Commit commit() {
        m_open = false;
        return m_db.commit();
    }

    // Runs `work` in one such transaction and gives back what it returns: all of it is kept, or
    // none.
    template <typename Work> static auto run(const Database& db, Work work) {
        WriteTransaction transaction(db);
        auto result = work();
        transaction.commit();
        return result;
    }

  private:
    Database m_db;
    bool m_open = true;
};
