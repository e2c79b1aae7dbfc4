#include "transfersource.h"

#include "common/apperror.h"
#include "data/recordwriter.h"
#include "data/schema.h"
#include "packetreader.h"
#include "paradoxreader.h"
#include "storage/nativequery.h"
#include "unpacker.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <numeric>
#include <stdio.h>
#include <unistd.h>

namespace {

// The unpacked copy of a packed base, written into a file of its folder that has no name
// until the packet in it has been read whole: whatever ends a load before that (a damaged
// stream, a packet that cannot be read, the program killed), the file goes with it and an
// earlier copy stays as it was. Where the file system cannot make a file without a name,
// the copy is written under a temporary name, removed when the load fails.
class UnpackedCopy {
  public:
    explicit UnpackedCopy(const QString& copy) : m_copy(copy) {
        const QByteArray folder = QFile::encodeName(QFileInfo(copy).absolutePath());
        m_handle = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (m_handle < 0) {
            m_partial = copy + QStringLiteral(".parcial");
            m_handle = ::open(QFile::encodeName(m_partial).constData(),
                              O_CREAT | O_TRUNC | O_RDWR | O_CLOEXEC, 0666);
        }
        if (m_handle < 0)
            throw AppError(QStringLiteral("Cannot create file \"%1\". %2")
                               .arg(copy, QString::fromLocal8Bit(std::strerror(errno))));
        m_device = std::make_unique<QFile>();
        if (!m_device->open(m_handle, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(m_handle);
            throw AppError(
                QStringLiteral("Cannot create file \"%1\". %2").arg(copy, m_device->errorString()));
        }
    }
    ~UnpackedCopy() {
        if (!m_kept && !m_partial.isEmpty())
            QFile::remove(m_partial);
    }
    UnpackedCopy(const UnpackedCopy&) = delete;
    UnpackedCopy& operator=(const UnpackedCopy&) = delete;

    QFile& device() { return *m_device; }
    // The file, to be read from its start; whoever takes it keeps it open.
    std::unique_ptr<QIODevice> takeDevice() {
        if (!m_device->flush() || !m_device->seek(0))
            throw AppError(
                QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(m_copy, m_device->errorString()));
        return std::move(m_device);
    }
    // The copy takes its name, replacing an earlier one; the file must still be open.
    void keep() {
        const QByteArray target = QFile::encodeName(m_copy);
        if (m_partial.isEmpty()) {
            const QByteArray linked = QFile::encodeName(m_copy + QStringLiteral(".parcial"));
            const QByteArray handle = "/proc/self/fd/" + QByteArray::number(m_handle);
            ::unlink(linked.constData());
            if (::linkat(AT_FDCWD, handle.constData(), AT_FDCWD, linked.constData(), AT_SYMLINK_FOLLOW) != 0)
                fail();
            if (::rename(linked.constData(), target.constData()) != 0) {
                ::unlink(linked.constData());
                fail();
            }
        } else if (::rename(QFile::encodeName(m_partial).constData(), target.constData()) != 0) {
            fail();
        }
        m_kept = true;
    }

  private:
    [[noreturn]] void fail() const {
        throw AppError(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                           .arg(m_copy, QString::fromLocal8Bit(std::strerror(errno))));
    }

    QString m_copy;
    QString m_partial; // the temporary name, when the file has one
    int m_handle = -1;
    std::unique_ptr<QFile> m_device;
    bool m_kept = false;
};

// The packed base unpacked and read; its copy takes its name only once the packet in it
// has been read whole. Messages name the file the user chose.
SourceTable loadPacked(const QString& path, const QString& copy) {
    const QString name = QFileInfo(path).fileName();
    QFile packed(path);
    if (!packed.open(QIODevice::ReadOnly))
        throw AppError(
            QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(path, packed.errorString()));
    UnpackedCopy unpacked(copy);
    const Unpacker::Outcome outcome = Unpacker::inflate(packed, unpacked.device(), name);
    SourceTable table;
    try {
        table = PacketReader::read(unpacked.takeDevice(), name);
    } catch (const AppError&) {
        if (outcome == Unpacker::Outcome::CutShort)
            throw AppError(
                QStringLiteral(
                    "O arquivo %1 termina antes do fim dos dados compactados; ele está incompleto.")
                    .arg(name));
        throw;
    }
    unpacked.keep();
    return table;
}

} // namespace

void TransferSource::load(File file, const QString& path, const QString& unpackedCopy) {
    SourceTable table;
    switch (file) {
    case File::Packed:
        table = loadPacked(path, unpackedCopy);
        break;
    case File::Packet:
        table = PacketReader::read(path);
        break;
    case File::Table:
        table = ParadoxReader::read(path);
        break;
    }
    m_table = std::move(table);
    m_kind = file == File::Table ? RecordMapping::SourceKind::Table : RecordMapping::SourceKind::Packet;
    m_order.resize(m_table.rowCount());
    std::iota(m_order.begin(), m_order.end(), 0);
    m_position = 0;
    m_open = true;
    // Each packet's list starts ascending at its first "Ordem Numérica".
    m_ascending = false;
}

void TransferSource::close() {
    m_table = SourceTable();
    m_order.clear();
    m_position = 0;
    m_open = false;
}

RecordMapping::Layout TransferSource::layout() const {
    return RecordMapping::layoutOf(m_kind, m_table.columnCount());
}

void TransferSource::moveTo(int position) {
    m_position = std::clamp(position, 0, count());
}

void TransferSource::next() {
    if (m_position < count())
        ++m_position;
}

void TransferSource::orderByNumber() {
    if (!m_open)
        return;
    const int column = m_table.columnIndex(QStringLiteral("AGE_COD"));
    if (column < 0)
        throw AppError(
            QStringLiteral("A base de origem não tem o campo AGE_COD; a lista fica na ordem do arquivo."));
    const bool ascending = m_kind == RecordMapping::SourceKind::Table || !m_ascending;
    const std::vector<std::optional<qint64>> numbers = m_table.wholeNumbers(column);
    QVector<std::pair<std::optional<qint64>, int>> keys;
    keys.reserve(count());
    for (int row = 0; row < m_table.rowCount(); ++row)
        keys.append({numbers[static_cast<size_t>(row)], row});
    // Records without a number come first, as empty values do in an ascending order.
    std::stable_sort(keys.begin(), keys.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.first < b.first : b.first < a.first;
    });
    for (int i = 0; i < count(); ++i)
        m_order[i] = keys[i].second;
    m_ascending = ascending;
    m_position = 0;
}

RecordMapping::Mapped TransferSource::mapCurrent(RecordMapping::Mapped* partial) const {
    return RecordMapping::map(m_table, rowAt(m_position), layout(), partial);
}

qint64 TransferSource::currentOldNumber() const {
    return RecordMapping::oldNumber(m_table, rowAt(m_position));
}

namespace {

// The record a batch refused, found again in the source: the source is left on it (a
// table's list past it), and its values mapped for the message.
RecordRefused refusedInBatch(TransferSource& source, const RecordWriter::BatchRefused& refused,
                             int position) {
    source.moveTo(position);
    RecordMapping::Mapped mapped;
    try {
        source.mapCurrent(&mapped);
    } catch (const AppError&) {
        // It was mapped once; what was mapped of it is shown all the same.
    }
    if (source.kind() == RecordMapping::SourceKind::Table)
        source.next();
    return RecordRefused(refused, mapped);
}

} // namespace

namespace {

// A transfer that at least doubles a base file is written in one transaction that drops the
// search keys' indexes first and builds them again once at the end, many times faster than
// keeping them up to date record by record. Other stations go on with the base as it was
// until the transaction ends, and a transfer that fails leaves it so.
bool inOneGo(const TransferSource& source, const Database& db) {
    if (db.isServer())
        return false;
    const qint64 present =
        NativeQuery::integers(db, QStringLiteral("SELECT count(*) FROM clientes"), {}).value(0);
    const qint64 coming = source.count() - source.position();
    return coming >= std::max<qint64>(kTransferBlock, present);
}

} // namespace

bool settleTransfer(TransferSource& source, const Database& db, const TransferUndecided& undecided) {
    switch (db.fateOf(undecided.token)) {
    case Database::Fate::Kept:
        source.moveTo(undecided.end);
        return true;
    case Database::Fate::NotKept:
        source.moveTo(undecided.first);
        return false;
    case Database::Fate::Unknown:
        break;
    }
    throw AppError(
        QStringLiteral("O servidor da base de dados ainda não pôde dizer se o último bloco de "
                       "registros transferidos, gravado quando a conexão caiu, foi guardado; nada foi "
                       "transferido de novo. Tente outra vez em alguns instantes."));
}

namespace {

// The blocks of "<<", `stored` counting the records of those kept.
void transferBlocks(TransferSource& source, const Database& db, const std::function<void(int)>& progress,
                    bool* keptAfterLostReply, int& stored) {
    const bool whole = inOneGo(source, db);
    const int blockSize = whole ? std::numeric_limits<int>::max() : kTransferBlock;
    while (!source.atEnd()) {
        RecordWriter writer(db);
        if (whole)
            Schema::dropIndexes(db);
        const int blockStart = source.position();
        int inBlock = 0; // records of the block given to the writer, and not refused
        std::optional<RecordRefused> refusal;
        // The records a server has not been sent yet start here in the block.
        const auto firstPending = [&] { return inBlock - static_cast<int>(writer.pending()); };
        const auto batchRefused = [&](const RecordWriter::BatchRefused& refused, int batchStart) {
            inBlock = batchStart + static_cast<int>(refused.stored);
            refusal.emplace(refusedInBatch(source, refused, blockStart + inBlock));
        };
        for (; inBlock < blockSize && !source.atEnd(); ++inBlock) {
            RecordMapping::Mapped mapped;
            Schema::Record record;
            try {
                record = RecordMapping::toRecord(source.mapCurrent(&mapped));
            } catch (const AppError& error) {
                refusal.emplace(error, mapped);
                break;
            }
            const int batchStart = firstPending();
            try {
                writer.insertMany(record);
            } catch (const RecordWriter::BatchRefused& refused) {
                batchRefused(refused, batchStart);
                break;
            } catch (const AppError& error) {
                refusal.emplace(error, mapped);
                if (source.kind() == RecordMapping::SourceKind::Table)
                    source.next(); // the table's list moves before its record is stored
                break;
            }
            source.next();
            if (progress)
                progress(stored + inBlock + 1);
        }
        // The records before a refused one are kept.
        try {
            if (!refusal) {
                const int batchStart = firstPending();
                try {
                    writer.flush();
                } catch (const RecordWriter::BatchRefused& refused) {
                    batchRefused(refused, batchStart);
                }
            }
            if (whole)
                Schema::createIndexes(db);
            if (writer.commit() == Database::Commit::KeptAfterLostReply && keptAfterLostReply)
                *keptAfterLostReply = true;
        } catch (const CommitUndecided& undecided) {
            const int blockEnd = source.position();
            source.moveTo(blockStart);
            throw TransferUndecided(undecided, undecided.token, blockStart, blockEnd);
        } catch (const AppError&) {
            source.moveTo(blockStart);
            throw;
        }
        stored += inBlock;
        if (refusal)
            throw *refusal;
    }
}

} // namespace

int transferAll(TransferSource& source, const Database& db, const std::function<void(int)>& progress,
                bool* keptAfterLostReply) {
    int stored = 0;
    try {
        transferBlocks(source, db, progress, keptAfterLostReply, stored);
    } catch (const RecordRefused&) {
        throw;
    } catch (const TransferUndecided&) {
        throw;
    } catch (const AppError& error) {
        // The blocks kept before a failure stay kept, and are said so.
        if (stored == 0)
            throw;
        throw AppError(
            QStringLiteral("Os %L1 primeiros registros foram transferidos e gravados; os seguintes não. ")
                .arg(stored) +
            error.message());
    }
    return stored;
}
