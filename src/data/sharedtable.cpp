#include "sharedtable.h"

#include "columns.h"
#include "common/apperror.h"
#include "connection.h"
#include "recordreader.h"
#include "recordwriter.h"
#include "storage/nativequery.h"

#include <QTimer>

namespace {

const QString kDeletedMessage =
    QStringLiteral("O registro não existe mais na base de dados; ele pode ter sido "
                   "excluído em outra estação.");
const QString kChangedElsewhereMessage =
    QStringLiteral("O registro foi alterado em outra estação depois que a alteração começou aqui; nada foi "
                   "gravado. Cancele e altere o registro de novo para ver os dados atuais.");

const QString kStillUndecided =
    QStringLiteral("O servidor da base de dados ainda não pôde dizer se a gravação anterior, feita quando a "
                   "conexão caiu, foi concluída; nada foi gravado de novo. Tente outra vez em alguns "
                   "instantes.");

QString keptNote(bool deleted) {
    return deleted
               ? QStringLiteral("A conexão com o servidor caiu durante a exclusão e foi refeita: o servidor "
                                "confirmou que o registro foi excluído.")
               : QStringLiteral("A conexão com o servidor caiu durante a gravação e foi refeita: o servidor "
                                "confirmou que o registro foi gravado.");
}

const QList<int>& allColumns() {
    static const QList<int> columns = [] {
        QList<int> result;
        for (int i = 0; i < Columns::count(); ++i)
            result << i;
        return result;
    }();
    return columns;
}

} // namespace

// Marks the table as reshaping for the life of the object.
struct SharedTable::Reshape {
    explicit Reshape(SharedTable& table) : m_table(table) { ++m_table.m_reshaping; }
    ~Reshape() { --m_table.m_reshaping; }
    Reshape(const Reshape&) = delete;
    Reshape& operator=(const Reshape&) = delete;
    SharedTable& m_table;
};

SharedTable::SharedTable(Connection* connection, QObject* parent)
    : QObject(parent), m_connection(connection), m_pageReader(new QTimer(this)),
      m_record(Schema::emptyRecord()), m_buffer(Schema::emptyRecord()) {
    setObjectName(QStringLiteral("ADOTable1"));
    m_pageReader->setSingleShot(true);
    connect(m_pageReader, &QTimer::timeout, this, &SharedTable::readNextPage);
    // A word search is written in the language of the base it was made for, and another base
    // may be of the other storage: it ends with the connection.
    connect(connection, &Connection::disconnected, this, [this] {
        if (!m_words)
            return;
        m_words.reset();
        m_byRelevance = false;
        emit wordSearchChanged();
    });
}

void SharedTable::checkActive() const {
    if (m_state == State::Inactive)
        throw AppError(QStringLiteral("Operação não permitida: a tabela está fechada."));
}

void SharedTable::checkEditing() const {
    if (!editing())
        throw AppError(QStringLiteral("A tabela não está em modo de edição ou inclusão."));
}

void SharedTable::checkBrowseMode() {
    const bool untouched =
        std::all_of(m_buffer.cbegin(), m_buffer.cend(), [](const QString& text) { return text.isEmpty(); });
    if (m_state == State::Insert && untouched)
        cancel();
    else if (editing())
        post();
}

void SharedTable::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

// ---- opening and the visible set ----

void SharedTable::open() {
    Reshape reshape(*this);
    if (active())
        return;
    if (!m_connection->connected())
        throw AppError(QStringLiteral("A conexão com a base de dados não está aberta."));
    // Every column must be there before anything is shown: preparing the reading says so.
    QStringList names;
    for (const auto& column : Columns::all())
        names << Columns::quoted(column.name);
    NativeQuery::exec(m_connection->database(),
                      QStringLiteral("SELECT %1 FROM clientes LIMIT 0").arg(names.join(u',')));
    emit aboutToReset();
    m_state = State::Browse;
    try {
        requery(std::nullopt);
    } catch (const AppError&) {
        m_state = State::Inactive;
        m_codes = VisibleCodes();
        setCurrent(-1);
        emit resetDone();
        throw;
    }
    emit resetDone();
    emit stateChanged();
    emit currentChanged();
    raiseReadError();
}

void SharedTable::close() {
    Reshape reshape(*this);
    m_unsettled.reset();
    if (!active())
        return;
    emit aboutToReset();
    m_codes = VisibleCodes();
    m_pageReader->stop();
    m_rows.clear();
    m_refreshPending = false;
    m_state = State::Inactive;
    setCurrent(-1);
    emit resetDone();
    emit stateChanged();
    emit currentChanged();
}

void SharedTable::reread() {
    checkActive();
    Reshape reshape(*this);
    const std::optional<qint64> keep =
        m_row >= 0 && m_row < recordCount() ? std::optional<qint64>(m_codes.at(m_row)) : std::nullopt;
    emit aboutToReset();
    try {
        requery(keep);
    } catch (const AppError&) {
        // The visible set is replaced only once it has been read whole.
        emit resetDone();
        emit currentChanged();
        throw;
    }
    emit resetDone();
    emit currentChanged();
    raiseReadError();
}

void SharedTable::refreshFromBase() {
    if (!active())
        return;
    m_refreshPending = true;
    if (!editing())
        refreshIfPending();
}

void SharedTable::refreshIfPending() {
    if (!m_refreshPending)
        return;
    m_refreshPending = false;
    try {
        reread();
    } catch (const AppError&) {
        // The next change, or the user's next step, reads it.
    }
}

void SharedTable::requery(std::optional<qint64> keepCode) {
    const auto expression = m_filtered ? FilterExpression::parse(m_filterText) : std::nullopt;
    const RecordRule rule = m_filtered ? m_rule : RecordRule::acceptAll();
    auto order = SortOrder::parse(m_sort);
    order.byRelevance = orderedByRelevance();
    VisibleCodes codes = VisibleCodes::select(m_connection->database(), expression, rule, order, m_words);
    // A page that no longer holds what was counted: the base changed meanwhile; read it again.
    codes.setOnStale([this] { QTimer::singleShot(0, this, &SharedTable::refreshFromBase); });
    m_unreadableDates = 0;
    if (const auto count = VisibleSetQuery::unreadableDates(expression, rule, m_words))
        m_unreadableDates = static_cast<int>(
            NativeQuery::integers(m_connection->database(), count->sql, count->values).value(0));

    m_codes = std::move(codes);
    m_rows.clear();
    int row = m_codes.isEmpty() ? -1 : 0;
    if (keepCode) {
        const auto found = m_codes.indexOf(*keepCode);
        if (found >= 0)
            row = static_cast<int>(found);
    }
    setCurrent(row);
    m_bof = row <= 0;
    m_eof = m_codes.isEmpty();
    if (!m_codes.complete())
        m_pageReader->start(0);
}

void SharedTable::readNextPage() {
    try {
        if (m_codes.readNextPage())
            m_pageReader->start(0);
    } catch (const AppError& error) {
        emit readFailed(error.message());
    }
}

void SharedTable::applyFilter(bool filtered, const QString& expression) {
    const QString previousExpression = m_filterText;
    requeryAfter(
        [&] {
            m_filtered = filtered;
            m_filterText = expression;
        },
        // An expression that cannot be applied leaves filtering off and the last expression
        // that could be applied in place.
        [&] {
            m_filtered = false;
            m_filterText = previousExpression;
        },
        std::nullopt);
}

void SharedTable::requeryAfter(const std::function<void()>& change, const std::function<void()>& undo,
                               std::optional<qint64> keepCode) {
    change();
    if (!active()) {
        emit conditionsChanged();
        return;
    }
    Reshape reshape(*this);
    emit aboutToReset();
    try {
        requery(keepCode);
    } catch (const AppError&) {
        undo();
        try {
            requery(keepCode);
        } catch (const AppError&) {
            m_codes = VisibleCodes();
            setCurrent(-1);
        }
        emit resetDone();
        emit currentChanged();
        emit conditionsChanged();
        throw;
    }
    emit resetDone();
    emit currentChanged();
    emit conditionsChanged();
    raiseReadError();
}

void SharedTable::setWordSearch(std::optional<WordMatch> words) {
    if (active())
        checkBrowseMode();
    std::optional<WordMatch> previous = m_words;
    const bool previousRelevance = m_byRelevance;
    const bool searching = words.has_value();
    requeryAfter(
        [&] {
            m_words = std::move(words);
            m_byRelevance = searching;
        },
        [&] {
            m_words = std::move(previous);
            m_byRelevance = previousRelevance;
        },
        std::nullopt);
    emit wordSearchChanged();
}

QList<Condition> SharedTable::conditions() const {
    if (!m_filtered)
        return {};
    return Condition::of(FilterExpression::parse(m_filterText), m_rule);
}

void SharedTable::dropConditions(bool expression, bool rule) {
    const QString kept = expression ? QString() : m_filterText;
    if (rule)
        m_rule = RecordRule::acceptAll();
    const bool anyLeft = !kept.isEmpty() || m_rule.kind != RecordRule::Kind::AcceptAll;
    if (active())
        checkBrowseMode();
    applyFilter(m_filtered && anyLeft, kept);
}

void SharedTable::setFilterText(const QString& expression) {
    if (m_filtered)
        switchFilterOn(expression);
    else
        m_filterText = expression;
}

void SharedTable::setFiltered(bool on) {
    if (on) {
        switchFilterOn(m_filterText);
        return;
    }
    if (active())
        checkBrowseMode();
    applyFilter(false, m_filterText);
}

void SharedTable::filterBy(const QString& expression) {
    switchFilterOn(expression);
}

void SharedTable::switchFilterOn(const QString& expression) {
    if (active())
        checkBrowseMode();
    m_rule = m_predicate ? m_predicate() : RecordRule::acceptAll();
    applyFilter(true, expression);
}

void SharedTable::setSort(const QString& order) {
    if (order == m_sort && !orderedByRelevance())
        return;
    SortOrder::parse(order); // refuse before touching anything
    std::optional<qint64> keep;
    if (active()) {
        checkBrowseMode();
        if (m_row >= 0)
            keep = m_codes.at(m_row);
    }
    const QString previousOrder = m_sort;
    const bool previousRelevance = m_byRelevance;
    requeryAfter(
        [&] {
            m_sort = order;
            m_byRelevance = false;
        },
        // An order that cannot be applied leaves the one before in place, and filtering off.
        [&] {
            m_filtered = false;
            m_sort = previousOrder;
            m_byRelevance = previousRelevance;
        },
        keep);
}

// ---- moving ----

void SharedTable::setCurrent(int row) {
    m_row = row;
    loadCurrent();
}

// A current record that cannot be read shows as empty; the operation that moved to it
// reports why once it has finished (raiseReadError), and editing it reads it again.
void SharedTable::loadCurrent() {
    m_record = Schema::emptyRecord();
    m_readError.clear();
    if (m_row < 0 || m_row >= recordCount())
        return;
    try {
        if (const Schema::Record* record = cachedRecord(m_row))
            m_record = *record;
    } catch (const AppError& error) {
        m_readError = error.message();
    }
}

void SharedTable::raiseReadError() {
    if (m_readError.isEmpty())
        return;
    const QString message = std::exchange(m_readError, QString());
    throw AppError(message);
}

void SharedTable::moveTo(int row) {
    checkActive();
    if (row < 0 || row >= recordCount() || (row == m_row && !editing()))
        return;
    checkBrowseMode();
    setCurrent(row);
    m_bof = m_eof = false;
    emit currentChanged();
    raiseReadError();
}

void SharedTable::first() {
    checkActive();
    checkBrowseMode();
    setCurrent(m_codes.isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = m_codes.isEmpty();
    emit currentChanged();
    raiseReadError();
}

void SharedTable::last() {
    checkActive();
    checkBrowseMode();
    setCurrent(recordCount() - 1);
    m_eof = true;
    m_bof = m_codes.isEmpty();
    emit currentChanged();
    raiseReadError();
}

void SharedTable::next() {
    checkActive();
    checkBrowseMode();
    m_bof = false;
    if (m_row + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    setCurrent(m_row + 1);
    m_eof = false;
    emit currentChanged();
    raiseReadError();
}

void SharedTable::prior() {
    checkActive();
    checkBrowseMode();
    m_eof = false;
    if (m_row <= 0) {
        m_bof = true;
        return;
    }
    setCurrent(m_row - 1);
    m_bof = false;
    emit currentChanged();
    raiseReadError();
}

bool SharedTable::locate(const QString& column, const QString& value) {
    checkActive();
    const int index = Columns::indexOf(column);
    if (index < 0)
        throw AppError(QStringLiteral("Campo '%1' não encontrado.").arg(column));
    if (value.isEmpty())
        return false;
    checkBrowseMode();
    const QVector<qint64> codes =
        NativeQuery::integers(m_connection->database(),
                              QStringLiteral("SELECT %1 FROM clientes WHERE %2 = ?")
                                  .arg(Columns::quoted(Columns::kCodigo), Columns::quoted(column)),
                              {value});
    // The first of them in the order: a few are found where they stand, many by reading the set.
    constexpr qsizetype kFoundOneByOne = 8;
    qsizetype first = -1;
    if (codes.size() <= kFoundOneByOne) {
        for (const qint64 code : codes) {
            const qsizetype row = m_codes.indexOf(code);
            if (row >= 0 && (first < 0 || row < first))
                first = row;
        }
    } else {
        const QSet<qint64> matching(codes.cbegin(), codes.cend());
        const QVector<qint64>& visible = m_codes.all();
        const auto found = std::find_if(visible.cbegin(), visible.cend(),
                                        [&matching](qint64 code) { return matching.contains(code); });
        first = found == visible.cend() ? -1 : found - visible.cbegin();
    }
    if (first < 0)
        return false;
    moveTo(static_cast<int>(first));
    return true;
}

// ---- editing ----

void SharedTable::append() {
    Reshape reshape(*this);
    checkActive();
    checkBrowseMode();
    m_rowBeforeInsert = m_row;
    const int row = recordCount();
    emit rowAboutToBeInserted(row);
    m_buffer = Schema::emptyRecord();
    m_row = row;
    m_state = State::Insert;
    emit rowInserted();
    emit stateChanged();
    emit currentChanged();
}

// Editing starts from the record as the base holds it now, never from a copy read earlier:
// another machine may have changed it meanwhile.
void SharedTable::edit() {
    checkActive();
    if (editing())
        return;
    if (m_codes.isEmpty()) {
        append();
        return;
    }
    if (m_row < 0)
        throw AppError(QStringLiteral("Não há registro para alterar."));
    const std::optional<Schema::Record> current = readRecord(m_codes.at(m_row));
    if (!current)
        throw AppError(kDeletedMessage);
    m_record = *current;
    m_readError.clear();
    m_rows.replace(m_row, m_record);
    m_original = m_record;
    m_buffer = m_record;
    setState(State::Edit);
    emit rowChanged(m_row);
}

void SharedTable::setFieldText(int column, const QString& text) {
    checkEditing();
    if (column <= 0 || column >= Columns::count() || m_buffer[column] == text)
        return;
    m_buffer[column] = text;
    emit fieldChanged(column);
    emit rowChanged(m_row);
}

void SharedTable::setNewRecordNumber(qint64 code) {
    if (m_state != State::Insert)
        throw AppError(QStringLiteral("A tabela não está em modo de inclusão."));
    m_buffer[0] = QString::number(code);
}

qint64 SharedTable::nextRecordNumber() const {
    return Schema::nextRecordNumber(m_connection->database());
}

void SharedTable::setFieldText(const QString& column, const QString& text) {
    const int index = Columns::indexOf(column);
    if (index < 0)
        throw AppError(QStringLiteral("Campo '%1' não encontrado.").arg(column));
    setFieldText(index, text);
}

// A write that fails leaves the record in the edit or insert state, its typing kept. Once the
// base has kept it, nothing that follows (the record read again, the windows told) turns it
// into a failure: what cannot be read now is read with the next change the live changes tell.
void SharedTable::post() {
    checkEditing();
    if (m_state == State::Insert)
        insertRecord();
    else
        updateRecord();
    m_state = State::Browse;
    const qint64 stored = m_record[0].toLongLong();
    afterWrite([&] {
        emit rowChanged(m_row);
        emit stateChanged();
        emit currentChanged();
        emit recordStored(stored);
    });
    refreshIfPending();
}

void SharedTable::afterWrite(const std::function<void()>& tell) {
    try {
        tell();
    } catch (const AppError&) {
        m_refreshPending = true;
    }
}

void SharedTable::commitWrite(RecordWriter& writer, WriteKind kind, qint64 code) {
    try {
        if (writer.commit() == Database::Commit::KeptAfterLostReply)
            m_connectionNote = keptNote(kind == WriteKind::Deleted);
    } catch (const CommitUndecided& undecided) {
        m_unsettled = Unsettled{undecided.token, kind, code, kind != WriteKind::Deleted};
        throw;
    }
}

std::optional<qint64> SharedTable::earlierWriteKept(WriteKind kind, qint64 code) {
    if (!m_unsettled)
        return std::nullopt;
    const Unsettled earlier = *m_unsettled;
    switch (m_connection->database().fateOf(earlier.token)) {
    case Database::Fate::Unknown:
        throw AppError(kStillUndecided);
    case Database::Fate::NotKept:
        m_unsettled.reset();
        return std::nullopt;
    case Database::Fate::Kept:
        break;
    }
    m_unsettled.reset();
    m_connectionNote = keptNote(earlier.kind == WriteKind::Deleted);
    const bool same =
        earlier.kind == kind && (kind == WriteKind::Deleted ? earlier.code == code : earlier.formOpen);
    if (same)
        return earlier.code;
    refreshFromBase(); // another write, its form since cancelled: shown as the base holds it
    return std::nullopt;
}

void SharedTable::insertRecord() {
    // Every number of the visible set is read before the write, so that the record is added
    // to it without reading the base after its COMMIT.
    m_codes.all();
    if (const auto kept = earlierWriteKept(WriteKind::Added, 0)) {
        finishInsert(*kept);
        return;
    }
    RecordWriter writer(m_connection->database());
    const qint64 code = writer.insert(m_buffer);
    commitWrite(writer, WriteKind::Added, code);
    finishInsert(code);
}

void SharedTable::finishInsert(qint64 code) {
    m_buffer[0] = QString::number(code);
    m_codes.append(code);
    // The last block was read when the record was not there yet.
    m_rows.forgetBlockOf(m_row);
    m_record = m_buffer;
}

void SharedTable::updateRecord() {
    const qint64 code = m_codes.at(m_row);
    if (earlierWriteKept(WriteKind::Changed, code)) {
        finishUpdate();
        return;
    }
    RecordWriter writer(m_connection->database());
    switch (writer.update(m_original, m_buffer)) {
    case RecordWriter::Outcome::Deleted:
        throw AppError(kDeletedMessage);
    case RecordWriter::Outcome::ChangedElsewhere:
        throw AppError(kChangedElsewhereMessage);
    case RecordWriter::Outcome::Written:
        commitWrite(writer, WriteKind::Changed, code);
        break;
    case RecordWriter::Outcome::Unchanged:
        break;
    }
    finishUpdate();
}

void SharedTable::finishUpdate() {
    // Fields other machines changed meanwhile show with ours.
    std::optional<Schema::Record> stored;
    try {
        stored = readRecord(m_codes.at(m_row));
    } catch (const AppError&) {
        // Saved all the same; the next move reads the record again.
    }
    m_record = stored ? *stored : m_buffer;
    m_rows.replace(m_row, m_record);
}

void SharedTable::cancel() {
    cancelEditing();
    refreshIfPending();
}

void SharedTable::cancelEditing() {
    Reshape reshape(*this);
    if (m_unsettled)
        m_unsettled->formOpen = false;
    if (m_state == State::Insert) {
        const int row = m_row;
        emit rowAboutToBeRemoved(row);
        m_state = State::Browse;
        m_row = std::min(m_rowBeforeInsert, recordCount() - 1);
        loadCurrent();
        emit rowRemoved();
        emit stateChanged();
        emit currentChanged();
    } else if (m_state == State::Edit) {
        m_state = State::Browse;
        emit rowChanged(m_row);
        emit stateChanged();
        emit currentChanged();
    }
}

void SharedTable::remove(bool withHeldRows) {
    Reshape reshape(*this);
    checkActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_row < 0)
        throw AppError(QStringLiteral("Não há registro para excluir."));
    const qint64 removed = m_codes.at(m_row);
    const bool keptBefore = earlierWriteKept(WriteKind::Deleted, removed).has_value();
    // Every number of the visible set is read before the write, so that the record leaves it
    // without reading the base after its COMMIT.
    m_codes.all();
    const qsizetype at = m_codes.indexOf(removed);
    if (!keptBefore) {
        RecordWriter writer(m_connection->database());
        writer.remove(removed, withHeldRows);
        commitWrite(writer, WriteKind::Deleted, removed);
    }
    m_state = State::Browse;
    if (at >= 0) {
        emit rowAboutToBeRemoved(static_cast<int>(at));
        m_codes.removeAt(at);
        m_row = std::min(static_cast<int>(at), recordCount() - 1);
    }
    m_rows.clear();
    // A record that cannot be read now shows empty until the next change is read.
    loadCurrent();
    if (!m_readError.isEmpty()) {
        m_readError.clear();
        m_refreshPending = true;
    }
    if (at >= 0)
        emit rowRemoved();
    afterWrite([&] {
        emit stateChanged();
        emit currentChanged();
        emit recordRemoved(removed);
    });
}

// ---- reading ----

QString SharedTable::fieldText(int column) const {
    if (column < 0 || column >= Columns::count())
        return {};
    return editing() ? m_buffer[column] : m_record[column];
}

QString SharedTable::fieldText(const QString& column) const {
    return fieldText(Columns::indexOf(column));
}

QString SharedTable::cellText(int row, int column) const {
    if (editing() && row == m_row)
        return m_buffer.value(column);
    if (row < 0 || row >= recordCount() || column < 0 || column >= Columns::count())
        return {};
    try {
        const Schema::Record* record = cachedRecord(row);
        return record ? record->at(column) : QString();
    } catch (const AppError& error) {
        if (!std::exchange(m_readFailureSaid, true))
            emit const_cast<SharedTable*>(this)->readFailed(error.message());
        return {};
    }
}

RecordReader SharedTable::reader(const QList<int>& columns) const {
    return RecordReader(m_connection->database(), m_codes.all(), columns);
}

std::optional<Schema::Record> SharedTable::readRecord(qint64 code) const {
    const StoredRows found = readRecords(m_connection->database(), {&code, 1}, allColumns());
    if (!found.present(0))
        return std::nullopt;
    return found.texts(0);
}

// The record of a row of the visible set, read with its block when it is not cached. A read
// that fails throws and caches nothing.
const Schema::Record* SharedTable::cachedRecord(int row) const {
    return m_rows.record(row, recordCount(), [this](int start, int end) {
        const StoredRows rows =
            readRecords(m_connection->database(), m_codes.range(start, end), allColumns());
        m_readFailureSaid = false;
        QVector<Schema::Record> records;
        records.reserve(end - start);
        for (qsizetype row = 0; row < rows.rowCount(); ++row)
            records.append(rows.present(row) ? rows.texts(row) : Schema::emptyRecord());
        return records;
    });
}
