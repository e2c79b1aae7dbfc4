#pragma once

#include <QByteArray>
#include <QList>
#include <QtEndian>
#include <optional>
#include <zlib.h>

// Writes zip containers byte by byte, as a test needs them: ordinary ones for hand-made
// templates, and hostile ones whose headers lie.
namespace TestZip {

struct Entry {
    Entry(QByteArray name, QByteArray data, bool deflate = true, std::optional<quint32> declaredSize = {},
          bool encrypted = false)
        : name(std::move(name)), data(std::move(data)), deflate(deflate), declaredSize(declaredSize),
          encrypted(encrypted) {}

    QByteArray name;
    QByteArray data;
    bool deflate;
    std::optional<quint32> declaredSize; // what the headers say it expands to
    bool encrypted;
};

inline QByteArray rawDeflate(const QByteArray& data) {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, data.size())), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

inline void put16(QByteArray& out, quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

inline void put32(QByteArray& out, quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

inline QByteArray zip(const QList<Entry>& entries) {
    QByteArray out;
    QByteArray directory;
    for (const Entry& entry : entries) {
        const QByteArray stored = entry.deflate ? rawDeflate(entry.data) : entry.data;
        const auto crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.constData()),
                                                    static_cast<uInt>(entry.data.size())));
        const quint32 size = entry.declaredSize.value_or(static_cast<quint32>(entry.data.size()));
        const quint16 flags = (entry.encrypted ? 1 : 0) | 0x0800;
        const quint16 method = entry.deflate ? 8 : 0;
        const auto offset = static_cast<quint32>(out.size());
        const auto header = [&](QByteArray& to, bool central) {
            put32(to, central ? 0x02014b50 : 0x04034b50);
            if (central)
                put16(to, 20);
            put16(to, 20);
            put16(to, flags);
            put16(to, method);
            put16(to, 0);
            put16(to, 0x21);
            put32(to, crc);
            put32(to, static_cast<quint32>(stored.size()));
            put32(to, size);
            put16(to, static_cast<quint16>(entry.name.size()));
            put16(to, 0);
            if (central) {
                put16(to, 0);
                put16(to, 0);
                put16(to, 0);
                put32(to, 0);
                put32(to, offset);
            }
            to += entry.name;
        };
        header(out, false);
        out += stored;
        header(directory, true);
    }
    const auto directoryOffset = static_cast<quint32>(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, static_cast<quint16>(entries.size()));
    put16(out, static_cast<quint16>(entries.size()));
    put32(out, static_cast<quint32>(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

} // namespace TestZip
