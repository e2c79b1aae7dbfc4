#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The monthly series a debt is updated by, each the Banco Central's SGS series of its number:
// a month's value in percent, kept exactly (millionths of a percent). A series is shipped with
// the program as a data file (":/indices/<file>"), and the months fetched later from the SGS
// are kept in the settings folder (indices/<file>), which the program reads when it reaches
// further than the shipped one.
//
// The data file, UTF-8 (a BOM is not expected), one line each:
//   # free comment
//   serie: IPCA
//   sgs: 433
//   fonte: IBGE, via SGS 433 ...
//   2024-01;0.42            one line a month, the months in order and without a gap
namespace IndexSeries {

enum class Id { Ipca, IpcaE, Inpc, Igpm, Selic, Tr, Savings, LegalRate };

struct Definition {
    Id id;
    QString name; // "IPCA"
    int sgs = 0;  // 433
    QString file; // "ipca.txt"
    // Its SGS series gives a value for every day, the month's being the one of its first day
    // (the TR and the poupança's return); the others give one a month.
    bool daily = false;
    // The SGS shows the month in progress, whose value is not yet the month's (the SELIC
    // accumulated in the month): only months already ended are taken.
    bool endedMonthsOnly = false;
};
const QList<Definition>& all();
const Definition& definition(Id id);
// "IPCA (SGS 433)".
QString label(Id id);

struct Series {
    Id id = Id::Ipca;
    QString source;       // the "fonte:" line
    QDate first;          // the first month's first day; invalid when no month
    QList<qint64> values; // one a month from `first`, in millionths of a percent
    bool has(QDate month) const;
    qint64 value(QDate month) const; // the month must be there
    QDate last() const { return first.isValid() ? first.addMonths(int(values.size()) - 1) : QDate(); }
};

// The most bytes and months a file may hold.
constexpr qsizetype kMaxBytes = 512 * 1024;
constexpr int kMaxMonths = 1500;

// Reads a data file. Throws AppError, in Portuguese, naming `name` and the line that is wrong:
// a series other than `expected`, a month out of order or missing, a value that is not a
// percent, more than the file may hold.
Series parse(const QByteArray& bytes, Id expected, const QString& name);
// The file a series is written as (what parse reads back).
QByteArray encode(const Series& series);

// Months appended: each of `months` (first day, value) after the series' last; those the series
// has already are compared and left. Throws AppError when a month would leave a gap or a month
// it has comes with another value.
struct Added {
    int added = 0;
    QList<QDate> changed; // months the SGS now gives another value for (kept as shipped)
};
Added append(Series& series, const QList<std::pair<QDate, qint64>>& months);

// Every series: the shipped file, or the settings folder's copy when it reaches further.
class Store {
  public:
    Store() = default;
    // Throws AppError when a file cannot be read or is malformed.
    static Store load(const QString& settingsFolder);
    // For tests and the bench: the series given.
    static Store of(const QList<Series>& series);

    const Series& series(Id id) const;
    void replace(const Series& series) { m_series[int(series.id)] = series; }
    // Writes the series into the settings folder, atomically. Throws AppError.
    static void save(const QString& settingsFolder, const Series& series);
    static QString folder(const QString& settingsFolder);
    // "IPCA 10/2025 · INPC 09/2025 ..." for LabelIndices.
    QString ends() const;

  private:
    QMap<int, Series> m_series;
};

} // namespace IndexSeries
