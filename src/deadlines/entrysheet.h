#pragma once

#include "stamp.h"
#include "storage/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// "Prazos lançados": what was done to the deadlines on one day, who did it, when and on which
// machine, and the due date each step gave: the daily sheet an office keeps as proof that a
// deadline was entered the day its notice arrived. It is read from the change history, which
// keeps every step of every deadline with the deadline as it stood then: a deadline entered,
// recounted and concluded on one day gives a line for each, each with its own due date.
namespace EntrySheet {

struct Entry {
    enum class Kind { Entered, Recounted, Done, Changed, Deleted } kind = Kind::Entered;
    Stamp stamp;
    qint64 id = 0;
    qint64 code = 0;
    bool recordPresent = false;
    QString name;
    QString caseNumber;
    // The deadline as this step left it (as it was, for a deletion).
    QString description;
    QString court;
    QDate due;
    // Where it stands now.
    bool deadlinePresent = false;
    QDate doneOn;
};

// In the order they were made. Throws AppError.
QList<Entry> ofDay(const Database& db, QDate day);

// "Lançado", "Recontado", "Concluído", "Alterado", "Excluído".
QString kindText(Entry::Kind kind);

// "Hora", "Ação", "Usuário", "Estação", "Nome", "Processo", "Prazo", "Vencimento", "Situação".
QStringList titles(const QString& nameTitle, const QString& caseTitle);
QStringList cells(const Entry& entry);

} // namespace EntrySheet
