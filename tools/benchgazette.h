#pragma once

#include <QString>
#include <QStringList>

// The office's publications at scale: a fetch of many publications from a gazette of the
// benchmark's own on 127.0.0.1, stored and matched against the records of the base, through
// the classes the publications window uses.
namespace Bench {

struct GazetteFigures {
    bool ran = false;
    double fetchMs = 0;    // every page asked, read and checked
    double storeMs = 0;    // the fetch stored in one transaction
    double listMs = 0;     // the window's list of new publications read
    double matchAllMs = 0; // every publication matched to its record
    double oneMatchMs = 0; // one publication matched: the median of many
    double slowestMatchMs = 0;
    long peakMB = 0;
    int publications = 0;
    int matched = 0;
    QString sampleDigits; // a case number matched, for the other tool's query
};

// --djen-only: `publications` publications fetched, stored and matched in the base that
// `connectionText` names (a base file's connection text, or a server's URI), the bench's
// earlier ones removed first. Prints the figures on one line for runGazette.
int gazetteOnly(const QString& connectionText, int publications);

// Runs gazetteOnly in a process of its own, so that its peak memory is the fetch's.
GazetteFigures runGazette(const QString& connectionText, int publications);

// The statement the other tool runs for one match, and the rows of the result table.
QString matchStatement(const QString& digits);
void printGazette(const GazetteFigures& figures, double toolOneMatchMs, const QString& tool);

} // namespace Bench
