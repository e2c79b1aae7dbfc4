#include "zipcontainer.h"

#include "common/apperror.h"

#include <QRegularExpression>
#include <memory>
#include <zip.h>

namespace {

constexpr qint64 kBlock = 64 * 1024;

// A name that stays inside the container when unpacked: relative, no "." or ".." step, no
// empty step but a folder's closing "/", no backslash, drive or control character.
bool isSafeName(const QString& name) {
    static const QRegularExpression unsafe(QStringLiteral("[\\\\\\x00-\\x1f\\x7f]|^/|^[A-Za-z]:"));
    if (name.isEmpty() || name.size() > 1024 || unsafe.match(name).hasMatch())
        return false;
    const QStringList steps = name.split(u'/');
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const bool closing = i == steps.size() - 1 && i > 0;
        if ((steps[i].isEmpty() && !closing) || steps[i] == u"." || steps[i] == u"..")
            return false;
    }
    return true;
}

struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

QString libzipText(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

} // namespace

ZipContainer::ZipContainer(const QByteArray& bytes, const QString& shownName)
    : m_bytes(bytes), m_shownName(shownName) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(m_bytes.constData(), m_bytes.size(), 0, &error);
    if (source)
        m_zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!m_zip) {
        if (source)
            zip_source_free(source);
        const bool notZip = zip_error_code_zip(&error) == ZIP_ER_NOZIP;
        zip_error_fini(&error);
        damaged(notZip ? QStringLiteral("não é um arquivo compactado (zip), como são os documentos do Word e "
                                        "do LibreOffice.")
                       : QStringLiteral("o conteúdo compactado está inconsistente."));
    }
    zip_error_fini(&error);
    try {
        const zip_int64_t count = zip_get_num_entries(m_zip, 0);
        if (count > kMaxEntries)
            damaged(QStringLiteral("tem %1 partes, mais que as %2 que um documento pode ter.")
                        .arg(count)
                        .arg(kMaxEntries));
        for (int index = 0; index < count; ++index)
            check(index);
    } catch (...) {
        zip_discard(m_zip);
        throw;
    }
}

ZipContainer::~ZipContainer() {
    zip_discard(m_zip);
}

void ZipContainer::damaged(const QString& why) const {
    throw AppError(QStringLiteral("O modelo \"%1\" não pode ser usado: %2").arg(m_shownName, why));
}

// Reads the entry through, to its end, counting what it expands to; libzip checks its CRC.
void ZipContainer::check(int index) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(m_zip, index, ZIP_FL_ENC_GUESS, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
        !(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE))
        damaged(QStringLiteral("a parte %1 está ilegível.").arg(index + 1));
    Entry entry{QString::fromUtf8(stat.name), static_cast<qint64>(stat.size),
                static_cast<qint64>(stat.comp_size), stat.comp_method};
    if (!isSafeName(entry.name))
        damaged(QStringLiteral("o nome de uma parte (%1) aponta para fora do documento.")
                    .arg(entry.name.left(200)));
    if (indexOf(entry.name) >= 0)
        damaged(QStringLiteral("a parte %1 aparece duas vezes.").arg(entry.name));
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        damaged(QStringLiteral("a parte %1 está protegida por senha.").arg(entry.name));
    if (entry.method != ZIP_CM_STORE && entry.method != ZIP_CM_DEFLATE)
        damaged(QStringLiteral("a parte %1 usa uma compressão que documentos não usam.").arg(entry.name));
    m_totalSize += entry.size;
    const bool explodes = entry.size > (1 << 20) && entry.size / kMaxExpansion > entry.compressedSize;
    if (entry.size > kMaxEntryBytes || m_totalSize > kMaxTotalBytes || explodes)
        damaged(
            QStringLiteral("a parte %1 se expande a %2 MB, o que nenhum documento faz (arquivo malicioso?).")
                .arg(entry.name)
                .arg(entry.size >> 20));

    ZipFile file(zip_fopen_index(m_zip, index, 0));
    if (!file)
        damaged(QStringLiteral("a parte %1 está ilegível.").arg(entry.name));
    QByteArray block(kBlock, Qt::Uninitialized);
    qint64 expanded = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), block.data(), block.size());
        if (got < 0)
            damaged(QStringLiteral("a parte %1 está danificada.").arg(entry.name));
        if (got == 0)
            break;
        expanded += got;
        if (expanded > entry.size)
            damaged(QStringLiteral("a parte %1 se expande além do tamanho que declara (arquivo malicioso?).")
                        .arg(entry.name));
    }
    if (expanded != entry.size)
        damaged(QStringLiteral("a parte %1 está incompleta.").arg(entry.name));
    m_byName.insert(entry.name.toCaseFolded(), static_cast<int>(m_entries.size()));
    m_entries.append(entry);
}

int ZipContainer::indexOf(const QString& name) const {
    return m_byName.value(name.toCaseFolded(), -1);
}

QByteArray ZipContainer::read(int index, qint64 limit) const {
    const Entry& entry = m_entries.at(index);
    if (entry.size > limit)
        damaged(QStringLiteral("a parte %1 tem %2 MB, mais que os %3 MB que o Velmora lê.")
                    .arg(entry.name)
                    .arg(entry.size >> 20)
                    .arg(limit >> 20));
    ZipFile file(zip_fopen_index(m_zip, index, 0));
    QByteArray contents(entry.size, Qt::Uninitialized);
    if (!file || zip_fread(file.get(), contents.data(), contents.size()) != entry.size)
        damaged(QStringLiteral("a parte %1 está ilegível.").arg(entry.name));
    return contents;
}

QByteArray ZipContainer::write(const QList<Output>& outputs) const {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* out = target ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr;
    const auto failed = [&](const QString& what) {
        const QString why = out ? QString::fromLocal8Bit(zip_strerror(out)) : libzipText(&error);
        if (out)
            zip_discard(out);
        if (target)
            zip_source_free(target);
        zip_error_fini(&error);
        throw AppError(QStringLiteral("O documento não pôde ser montado (%1: %2).").arg(what, why));
    };
    if (!out)
        failed(QStringLiteral("início"));
    zip_source_keep(target);

    for (const Output& output : outputs) {
        const bool copied = output.source >= 0;
        const QString name = copied ? m_entries.at(output.source).name : output.name;
        zip_source_t* source =
            copied ? zip_source_zip(out, m_zip, output.source, ZIP_FL_COMPRESSED, 0, -1)
                   : zip_source_buffer(out, output.contents.constData(), output.contents.size(), 0);
        if (!source)
            failed(name);
        const zip_int64_t added = zip_file_add(out, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (added < 0) {
            zip_source_free(source);
            failed(name);
        }
        // A copied entry keeps its own compression, so its bytes are copied, not made again.
        const qint32 method =
            copied ? m_entries.at(output.source).method : (output.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE);
        if (zip_set_file_compression(out, added, method, 0) != 0)
            failed(name);
    }
    if (zip_close(out) != 0)
        failed(QStringLiteral("fim"));
    out = nullptr;

    QByteArray bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(target, &stat) != 0 || zip_source_open(target) != 0)
        failed(QStringLiteral("leitura"));
    bytes.resize(static_cast<qsizetype>(stat.size));
    const zip_int64_t got = zip_source_read(target, bytes.data(), bytes.size());
    zip_source_close(target);
    if (got != static_cast<zip_int64_t>(bytes.size()))
        failed(QStringLiteral("leitura"));
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}
