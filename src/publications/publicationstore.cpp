#include "publicationstore.h"

#include "common/apperror.h"
#include "courts/legalnumbers.h"
#include "data/columns.h"
#include "data/recordreader.h"
#include "data/recordwriter.h"
#include "data/searchkey.h"
#include "officelawyers.h"
#include "publicationtables.h"
#include "storage/nativequery.h"
#include "storage/writetransaction.h"

#include <numeric>

namespace PublicationStore {

QStringList States::all() {
    return {kNew, kRead, kDeadline, kDiscarded, kCancelled, kOtherLawyer};
}

namespace {

const QString& table() {
    return PublicationTables::kPublications;
}

QString column(const char* name) {
    return Columns::quoted(QString::fromLatin1(name));
}

QString caseDigitsKey() {
    return Columns::quoted(Columns::digitsKeyName(QStringLiteral("AGE_PROC")));
}

QVariant textOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Parties and lawyers one a line, name and side (or registration) apart by a tab; the names
// were made one line each when they were read.
QString recipientLines(const QList<PublicationRecipient>& recipients) {
    QStringList lines;
    for (const PublicationRecipient& recipient : recipients)
        lines << recipient.name + u'\t' + recipient.side;
    return lines.join(u'\n');
}

QString lawyerLines(const QList<PublicationLawyer>& lawyers) {
    QStringList lines;
    for (const PublicationLawyer& lawyer : lawyers)
        lines << lawyer.name + u'\t' + (lawyer.oab.isValid() ? lawyer.oab.text() : QString());
    return lines.join(u'\n');
}

QString oabList(const QList<OabRegistration>& registrations) {
    QString text = QStringLiteral(";");
    for (const OabRegistration& oab : registrations)
        text += oab.text() + u';';
    return text;
}

OabRegistration oabOfText(const QString& text) {
    return OabRegistration::from(text.section(u'/', 0, 0), text.section(u'/', 1, 1));
}

QList<PublicationRecipient> recipientsOf(const QString& lines) {
    QList<PublicationRecipient> recipients;
    for (const QString& line : lines.split(u'\n', Qt::SkipEmptyParts))
        recipients.append({line.section(u'\t', 0, 0), line.section(u'\t', 1)});
    return recipients;
}

QList<PublicationLawyer> lawyersOf(const QString& lines) {
    QList<PublicationLawyer> lawyers;
    for (const QString& line : lines.split(u'\n', Qt::SkipEmptyParts))
        lawyers.append({line.section(u'\t', 0, 0), oabOfText(line.section(u'\t', 1))});
    return lawyers;
}

QList<OabRegistration> oabsOf(const QString& list) {
    QList<OabRegistration> registrations;
    for (const QString& text : list.split(u';', Qt::SkipEmptyParts))
        registrations.append(oabOfText(text));
    return registrations;
}

Stored storeEach(const Database& db, const QList<Publication>& publications, const QDateTime& now) {
    NativeQuery::Statement insert(
        db, QStringLiteral(
                "INSERT INTO %1 (id, hash, disponibilizacao, tribunal, orgao, tipo, classe, processo, "
                "processo_mascara, texto, link, destinatarios, advogados, oabs_escritorio, buscada_em, "
                "situacao, motivo_cancelamento) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?) ON CONFLICT DO NOTHING")
                .arg(table()));
    // A communication the court cancelled after the office stored it.
    NativeQuery::Statement cancel(
        db, QStringLiteral("UPDATE %1 SET situacao = ?, motivo_cancelamento = ? WHERE "
                           "id = ? AND situacao NOT IN (?, ?) RETURNING coalesce(prazo, 0)")
                .arg(table()));
    // One set aside before that names one of the office's lawyers now (the office registered
    // the lawyer meanwhile).
    NativeQuery::Statement claim(
        db, QStringLiteral("UPDATE %1 SET situacao = ?, oabs_escritorio = ? WHERE id = ? AND situacao = ?")
                .arg(table()));
    const QString storedAt = now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate);
    Stored stored;
    for (const Publication& publication : publications) {
        const bool office = publication.setAside == SetAside::No;
        const QString state = !office                 ? States::kOtherLawyer
                              : publication.cancelled ? States::kCancelled
                                                      : States::kNew;
        insert.bindAll({publication.id, textOrNull(publication.hash),
                        textOrNull(publication.availableOn.toString(Qt::ISODate)), publication.court,
                        publication.organ, publication.kind, publication.className, publication.caseDigits,
                        publication.caseNumber, publication.text, publication.link,
                        recipientLines(publication.recipients), lawyerLines(publication.lawyers),
                        oabList(publication.officeLawyers), storedAt, state,
                        textOrNull(publication.cancelReason)});
        insert.step();
        const bool added = insert.changes() > 0;
        insert.reset();
        if (added) {
            if (state == States::kNew)
                ++stored.added;
            else if (state == States::kCancelled)
                ++stored.addedCancelled;
            else if (publication.setAside == SetAside::NamesNoLawyer)
                ++stored.setAsideNoLawyer;
            else
                ++stored.setAsideOthers;
            continue;
        }
        ++stored.repeated;
        if (office) {
            claim.bindAll(
                {States::kNew, oabList(publication.officeLawyers), publication.id, States::kOtherLawyer});
            claim.step();
            stored.claimed += claim.changes();
            claim.reset();
        }
        if (!publication.cancelled || !office)
            continue;
        cancel.bindAll({States::kCancelled, textOrNull(publication.cancelReason), publication.id,
                        States::kCancelled, States::kOtherLawyer});
        if (cancel.step()) {
            ++stored.cancelled;
            if (cancel.integer(0) > 0)
                stored.cancelledWithDeadline << publication.id;
        }
        cancel.reset();
    }
    return stored;
}

QString detailColumns() {
    return QStringLiteral(
        "id, coalesce(hash, ''), disponibilizacao, coalesce(tribunal, ''), coalesce(orgao, ''), "
        "coalesce(tipo, ''), coalesce(classe, ''), processo, coalesce(processo_mascara, ''), "
        "coalesce(texto, ''), coalesce(link, ''), coalesce(destinatarios, ''), "
        "coalesce(advogados, ''), oabs_escritorio, coalesce(buscada_em, ''), situacao, "
        "coalesce(motivo_cancelamento, ''), coalesce(registro, 0), coalesce(prazo, 0)");
}

Detail detailOf(const NativeQuery::Statement& row) {
    Detail detail;
    Publication& publication = detail.publication;
    publication.id = row.integer(0);
    publication.hash = row.text(1);
    publication.availableOn = QDate::fromString(row.text(2), Qt::ISODate);
    publication.court = row.text(3);
    publication.organ = row.text(4);
    publication.kind = row.text(5);
    publication.className = row.text(6);
    publication.caseDigits = row.text(7);
    publication.caseNumber = row.text(8);
    publication.text = row.text(9);
    publication.link = row.text(10);
    publication.recipients = recipientsOf(row.text(11));
    publication.lawyers = lawyersOf(row.text(12));
    publication.officeLawyers = oabsOf(row.text(13));
    detail.storedAt = QDateTime::fromString(row.text(14), Qt::ISODate);
    detail.state = row.text(15);
    publication.cancelReason = row.text(16);
    publication.cancelled = detail.state == States::kCancelled;
    if (detail.state == States::kOtherLawyer)
        publication.setAside = setAsideOf(publication.lawyers);
    detail.linkedRecord = row.integer(17);
    detail.deadline = row.integer(18);
    return detail;
}

QString placeholders(qsizetype count) {
    return QStringList(count, QStringLiteral("?")).join(QStringLiteral(", "));
}

// The case number as the register writes it.
QString caseNumberText(const Publication& publication) {
    const QString given = publication.caseNumber.isEmpty() ? publication.caseDigits : publication.caseNumber;
    return LegalNumbers::caseNumber(given).written;
}

QString officeLawyerNames(const Publication& publication, const QList<OfficeLawyer>& officeLawyers) {
    QStringList names;
    for (const OabRegistration& oab : publication.officeLawyers) {
        auto own = std::find_if(officeLawyers.cbegin(), officeLawyers.cend(),
                                [&](const OfficeLawyer& lawyer) { return lawyer.oab == oab; });
        if (own != officeLawyers.cend()) {
            names << own->name;
            continue;
        }
        for (const PublicationLawyer& named : publication.lawyers)
            if (named.oab == oab) {
                names << named.name;
                break;
            }
    }
    return names.join(QStringLiteral(", "));
}

QList<int> everyColumn() {
    QList<int> columns(Columns::count());
    std::iota(columns.begin(), columns.end(), 0);
    return columns;
}

} // namespace

Stored storeFetch(const Database& db, const QList<Publication>& publications,
                  const QList<OabRegistration>& completedLawyers, QDate from, QDate to,
                  const QDateTime& now) {
    return WriteTransaction::run(db, [&] {
        const Stored stored = storeEach(db, publications, now);
        OfficeLawyers::fetched(db, completedLawyers, from, to, now.date());
        return stored;
    });
}

Stored storeFile(const Database& db, const QList<Publication>& publications, const QDateTime& now) {
    return WriteTransaction::run(db, [&] { return storeEach(db, publications, now); });
}

QList<Listed> list(const Database& db, const Filter& filter) {
    QStringList conditions;
    QVariantList values;
    if (!filter.states.isEmpty()) {
        conditions << QStringLiteral("situacao IN (%1)").arg(placeholders(filter.states.size()));
        for (const QString& state : filter.states)
            values << state;
    }
    if (filter.lawyer.isValid()) {
        conditions << QStringLiteral("oabs_escritorio LIKE ?");
        values << QStringLiteral("%;") + filter.lawyer.text() + QStringLiteral(";%");
    }
    NativeQuery::Statement rows(
        db, QStringLiteral(
                "SELECT id, disponibilizacao, coalesce(tribunal, ''), processo, "
                "coalesce(processo_mascara, ''), coalesce(tipo, ''), oabs_escritorio, situacao, "
                "coalesce(registro, 0), coalesce(prazo, 0) FROM %1%2 ORDER BY disponibilizacao DESC, id DESC")
                .arg(table(), conditions.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "))));
    rows.bindAll(values);
    // The few courts, kinds, states and lawyers repeat on every line: one copy of each.
    QSet<QString> shared;
    const auto once = [&shared](const QString& text) { return *shared.insert(text); };
    QList<Listed> listed;
    while (rows.step())
        listed.append({rows.integer(0), QDate::fromString(rows.text(1), Qt::ISODate), once(rows.text(2)),
                       rows.text(3), rows.text(4), once(rows.text(5)), once(rows.text(6)), once(rows.text(7)),
                       rows.integer(8), rows.integer(9)});
    return listed;
}

std::optional<Detail> read(const Database& db, qint64 id) {
    NativeQuery::Statement row(
        db, QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(detailColumns(), table()));
    row.bindInteger(1, id);
    if (!row.step())
        return std::nullopt;
    return detailOf(row);
}

RecordMatch match(const Database& db, const QString& caseDigits, qint64 linkedRecord) {
    const QString selected = QStringLiteral("SELECT %1, coalesce(%2, '') FROM clientes WHERE ")
                                 .arg(Columns::quoted(Columns::kCodigo), column("AGE_NOME"));
    if (linkedRecord > 0) {
        NativeQuery::Statement linked(db,
                                      selected + Columns::quoted(Columns::kCodigo) + QStringLiteral(" = ?"));
        linked.bindInteger(1, linkedRecord);
        if (linked.step())
            return {linked.integer(0), linked.text(1), true, false};
    }
    if (caseDigits.isEmpty())
        return {};
    NativeQuery::Statement byDigits(
        db, selected + caseDigitsKey() +
                QStringLiteral(" = ? ORDER BY %1 LIMIT 2").arg(Columns::quoted(Columns::kCodigo)));
    byDigits.bind(1, caseDigits);
    if (!byDigits.step())
        return {};
    RecordMatch found{byDigits.integer(0), byDigits.text(1), false, false};
    found.others = byDigits.step();
    return found;
}

int changeState(const Database& db, const QList<qint64>& ids, const QStringList& from, const QString& to) {
    if (ids.isEmpty() || from.isEmpty())
        return 0;
    return WriteTransaction::run(db, [&] {
        NativeQuery::Statement update(
            db, QStringLiteral("UPDATE %1 SET situacao = ? WHERE id = ? AND situacao IN (%2)")
                    .arg(table(), placeholders(from.size())));
        int changed = 0;
        for (const qint64 id : ids) {
            QVariantList values{to, id};
            for (const QString& state : from)
                values << state;
            update.bindAll(values);
            update.step();
            changed += update.changes();
            update.reset();
        }
        return changed;
    });
}

namespace {

void writeLink(const Database& db, qint64 id, qint64 recordCode) {
    NativeQuery::Statement update(db, QStringLiteral("UPDATE %1 SET registro = ? WHERE id = ?").arg(table()));
    update.bindAll({recordCode > 0 ? QVariant(recordCode) : QVariant(), id});
    update.step();
}

} // namespace

// A link or a deadline noted is a transaction of its own, so that a lost answer to it is settled
// as every save is.
void link(const Database& db, qint64 id, qint64 recordCode) {
    WriteTransaction::run(db, [&] {
        writeLink(db, id, recordCode);
        return 0;
    });
}

QString recordCaseNumber(const Database& db, qint64 recordCode) {
    NativeQuery::Statement row(db, QStringLiteral("SELECT coalesce(%1, '') FROM clientes WHERE %2 = ?")
                                       .arg(column("AGE_PROC"), Columns::quoted(Columns::kCodigo)));
    row.bindInteger(1, recordCode);
    return row.step() ? row.text(0) : QString();
}

void deadlineLaunched(const Database& db, qint64 id, qint64 deadlineId) {
    WriteTransaction::run(db, [&] {
        NativeQuery::Statement update(
            db, QStringLiteral("UPDATE %1 SET prazo = ?, situacao = CASE WHEN situacao = ? "
                               "THEN situacao ELSE ? END WHERE id = ?")
                    .arg(table()));
        update.bindAll({deadlineId, States::kCancelled, States::kDeadline, id});
        update.step();
        return 0;
    });
}

QStringList partiesOf(const Publication& publication, ClientSide side) {
    const QString wanted = side == ClientSide::Plaintiff ? QStringLiteral("A") : QStringLiteral("P");
    QStringList names;
    for (const PublicationRecipient& recipient : publication.recipients)
        if (recipient.side.trimmed().toUpper() == wanted && !recipient.name.isEmpty() &&
            !names.contains(recipient.name))
            names << recipient.name;
    return names;
}

qint64 includeRecord(const Database& db, qint64 id, ClientSide clientSide,
                     const QList<OfficeLawyer>& officeLawyers) {
    RecordWriter writer(db);
    const std::optional<Detail> detail = read(db, id);
    if (!detail)
        throw AppError(QStringLiteral("A publicação não está mais na base de dados."));
    const Publication& publication = detail->publication;
    if (const RecordMatch existing = match(db, publication.caseDigits, 0); existing.found())
        throw AppError(
            QStringLiteral("O registro nº %1 (%2) já tem o número deste processo; nenhum registro foi "
                           "incluído.")
                .arg(existing.code)
                .arg(existing.name));
    const ClientSide otherSide =
        clientSide == ClientSide::Plaintiff ? ClientSide::Defendant : ClientSide::Plaintiff;
    Schema::Record record = Schema::emptyRecord();
    const auto set = [&record](const char* name, const QString& text) {
        record[Columns::indexOf(QString::fromLatin1(name))] = text;
    };
    set("AGE_NOME", partiesOf(publication, clientSide).join(QStringLiteral(", ")));
    set("AGE_PCONT", partiesOf(publication, otherSide).join(QStringLiteral(", ")));
    set("AGE_PROC", caseNumberText(publication));
    set("AGE_VARA", publication.organ);
    set("AGE_ACAO", publication.className);
    set("AGE_ADV", officeLawyerNames(publication, officeLawyers));
    set("AGE_ANOTACOESpro",
        QStringLiteral("Registro incluído a partir da publicação do DJEN disponibilizada em "
                       "%1 (%2, comunicação nº %3).")
            .arg(publication.availableOn.toString(QStringLiteral("dd/MM/yyyy")), publication.court)
            .arg(publication.id));
    const qint64 code = writer.insert(record);
    writeLink(db, id, code);
    writer.commit();
    return code;
}

QList<FoundRecord> findRecords(const Database& db, const QString& typed, int most) {
    const QString text = typed.trimmed();
    if (text.isEmpty() || most <= 0)
        return {};
    const bool byNumber = LegalNumbers::isNumberText(text);
    const QString key =
        byNumber ? caseDigitsKey() : Columns::quoted(Columns::searchKeyName(QStringLiteral("AGE_NOME")));
    const QString start = byNumber ? LegalNumbers::digitsOf(text) : SearchKey::fold(text);
    NativeQuery::Statement rows(
        db, QStringLiteral(
                "SELECT %1, coalesce(%2, ''), coalesce(%3, ''), coalesce(%4, '') FROM clientes WHERE %5 "
                ">= ? AND %5 < ? ORDER BY %5, %1 LIMIT %6")
                .arg(Columns::quoted(Columns::kCodigo), column("AGE_NOME"), column("AGE_PROC"),
                     column("AGE_VARA"), key)
                .arg(most));
    rows.bindAll({start, start + QString::fromUcs4(U"\U0010FFFF")});
    QList<FoundRecord> found;
    while (rows.step())
        found.append({rows.integer(0), rows.text(1), rows.text(2), rows.text(3)});
    return found;
}

Hearing hearingOf(const Database& db, qint64 recordCode) {
    NativeQuery::Statement row(
        db,
        QStringLiteral("SELECT coalesce(%1, ''), coalesce(%2, '') FROM clientes WHERE %3 = ?")
            .arg(column("AGE_DTAAUDIENCIA"), column("AGE_HORAAUDIENCIA"), Columns::quoted(Columns::kCodigo)));
    row.bindInteger(1, recordCode);
    if (!row.step())
        return {};
    return {row.text(0), row.text(1)};
}

bool writeHearing(const Database& db, qint64 recordCode, const Hearing& expected, QDate date, QTime time) {
    RecordWriter writer(db);
    const StoredRows rows = readRecords(db, {&recordCode, 1}, everyColumn());
    if (!rows.present(0))
        return false;
    const int dateColumn = Columns::indexOf(QStringLiteral("AGE_DTAAUDIENCIA"));
    const int timeColumn = Columns::indexOf(QStringLiteral("AGE_HORAAUDIENCIA"));
    // The record as the user was shown it: the write goes through only while the base still
    // holds that hearing.
    Schema::Record original = rows.texts(0);
    original[dateColumn] = expected.date;
    original[timeColumn] = expected.time;
    Schema::Record changed = original;
    changed[dateColumn] = date.toString(QStringLiteral("dd/MM/yyyy"));
    changed[timeColumn] = time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString();
    const RecordWriter::Outcome outcome = writer.update(original, changed);
    writer.commit();
    return outcome == RecordWriter::Outcome::Written || outcome == RecordWriter::Outcome::Unchanged;
}

} // namespace PublicationStore
