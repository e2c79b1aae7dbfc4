#pragma once

#include "data/gridmodel.h"
#include "titles/titlecatalogue.h"
#include "wordquery.h"

#include <functional>

// The results of a word search: the visible set, in its order, each record with its name, its
// case number and the passage where the words were found.
class ResultsModel : public GridModel {
    Q_OBJECT
  public:
    enum Role { PassageHtmlRole = Qt::UserRole + 1 };
    enum Column { kName, kCaseNumber, kPassage };

    ResultsModel(SharedTable* table, TitleCatalogue::TitleLookup titles, QObject* parent = nullptr);

    // The words whose passages are shown.
    void setQuery(WordSearch::Query query);
    // Where the texts of a record's movements are read, for a record found by them.
    using MovementTexts = std::function<QStringList(qint64 code)>;
    void setMovementTexts(MovementTexts texts) { m_movementTexts = std::move(texts); }
    const WordSearch::Query& query() const { return m_query; }

    // The passage's plain text (DisplayRole) and, in PassageHtmlRole, its markup, the field it
    // is from in italics before it.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    TitleCatalogue::TitleLookup m_titles;
    WordSearch::Query m_query;
    MovementTexts m_movementTexts;
};
