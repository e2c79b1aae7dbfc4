#pragma once

#include "common/clock.h"
#include "common/programfolders.h"
#include "indexseries.h"
#include "sgsclient.h"

#include <QDate>
#include <QObject>
#include <optional>

// The series the calculations use, and their newer months fetched from the Banco Central's SGS
// by the program: when the user asks ("Atualizar índices") and in the background at the day's
// first calculation. What came is appended to each series, kept in the settings folder
// (indices/) and used at once; a malformed answer changes nothing. A service of the program,
// whether or not "Cálculos judiciais" is open; the window shows what it last did.
class IndexService : public QObject {
    Q_OBJECT
  public:
    IndexService(const ProgramFolders& folders, const Clock& clock, QObject* parent = nullptr);

    // The series, read at first use (shipped, or kept when they reach further). Throws AppError.
    const IndexSeries::Store& store();
    // Asks the SGS for every month after each series' last; false when a fetch runs. Throws
    // AppError when indices.ini is not valid.
    bool update();
    // A calculation was made: the day's first asks the SGS in the background.
    void calculationMade();
    bool busy() const { return m_client.busy(); }
    QString lastLine() const { return m_lastLine; }
    SgsClient& client() { return m_client; }

    // What a fetch did, in one line.
    static QString lineOf(const SgsFetch& fetch, const QStringList& added);

  signals:
    void started();
    void finished(const QString& line);

  private:
    void fetched(const SgsFetch& fetch);

    const ProgramFolders& m_folders;
    const Clock m_clock;
    SgsClient m_client;
    std::optional<IndexSeries::Store> m_store;
    QDate m_askedOn;
    QString m_lastLine;
};
