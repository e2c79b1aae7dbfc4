#pragma once

#include <QString>
#include <QUrl>

// How this station reaches DataJud, from datajud.ini in the settings folder: the API's address
// on the first line, the key on the second, the seconds between two requests on the third.
// An empty or absent line keeps the default: the official address, the public key the CNJ
// publishes on the DataJud wiki, one second. The official service is never asked more than
// once a second, whatever the file says.
struct DatajudSettings {
    QUrl address;
    QString key;
    int intervalMs = 1000;
    // The file it was read from, for the messages that tell where to change it.
    QString path;

    static QUrl officialAddress() { return QUrl(QStringLiteral("https://api-publica.datajud.cnj.jus.br")); }
    // The public key on https://datajud-wiki.cnj.jus.br/api-publica/acesso; the CNJ may change it.
    static QString publicKey() {
        return QStringLiteral("cDZHYzlZa0JadVREZDJCendQbXY6SkJlTzNjLV9TRENyQk1RdnFKZGRQdw==");
    }

    // The defaults.
    DatajudSettings();
    // Throws AppError naming the file and the line that is not what it must be.
    static DatajudSettings read(const QString& settingsFolder);
    bool official() const;
};
