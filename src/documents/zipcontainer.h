#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

typedef struct zip zip_t;

// A zip container (a .docx or .odt) read with libzip from bytes in memory, and new
// containers written from it. The container is hostile until checked: opening it reads
// every entry through once and refuses, with a Portuguese message, entries that expand far
// beyond their compressed size or beyond the limits below, names that climb out of the
// container or repeat, encryption, and anything libzip finds inconsistent.
class ZipContainer {
  public:
    static constexpr int kMaxEntries = 5000;
    static constexpr qint64 kMaxEntryBytes = 128LL << 20;
    static constexpr qint64 kMaxTotalBytes = 512LL << 20;
    // An entry of more than a megabyte that expands more than this is a zip bomb (text
    // compresses ten or twenty times, a file made to explode a thousand).
    static constexpr int kMaxExpansion = 100;

    struct Entry {
        QString name;
        qint64 size = 0;
        qint64 compressedSize = 0;
        quint16 method = 0; // libzip's ZIP_CM_STORE or ZIP_CM_DEFLATE
    };

    // `shownName` names the container in messages. Throws AppError.
    ZipContainer(const QByteArray& bytes, const QString& shownName);
    ~ZipContainer();
    ZipContainer(const ZipContainer&) = delete;
    ZipContainer& operator=(const ZipContainer&) = delete;

    const QList<Entry>& entries() const { return m_entries; }
    // The entry of a name, compared as zip tools do (case-insensitively), or -1.
    int indexOf(const QString& name) const;
    // The whole content of an entry; refuses (AppError) one larger than `limit` bytes.
    QByteArray read(int index, qint64 limit) const;

    // An entry of a container to write: one of this container's copied as it is (its
    // compressed bytes, never expanded), or new contents under a name.
    struct Output {
        int source = -1;
        QString name;
        QByteArray contents;
        bool stored = false; // written uncompressed
    };
    // The bytes of a new container holding `outputs` in that order.
    QByteArray write(const QList<Output>& outputs) const;

  private:
    [[noreturn]] void damaged(const QString& why) const;
    void check(int index);

    QByteArray m_bytes;
    QString m_shownName;
    zip_t* m_zip = nullptr;
    QList<Entry> m_entries;
    QHash<QString, int> m_byName; // case-folded
    qint64 m_totalSize = 0;
};
