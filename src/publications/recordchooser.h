#pragma once

#include "common/formwindow.h"
#include "publicationstore.h"
#include "ui_recordchooser.h"

#include <functional>

class QTimer;

// "Vincular a um registro": the record a publication belongs to, chosen by the client's name
// or the case number as the user types them, when the case number's digits found none (a
// record whose number was written otherwise) or found another.
class RecordChooser : public FormWindow<Ui::TFRM_VincularRegistro> {
    Q_OBJECT
  public:
    // Gives the records found for what was typed; throws AppError.
    using Finder = std::function<QList<PublicationStore::FoundRecord>(const QString& typed)>;
    RecordChooser(Finder finder, QWidget* parent);

    // Shown over its parent for one publication, described in a line, the search started with
    // `typed`.
    void choose(qint64 publicationId, const QString& description, const QString& typed);
    void search();
    void BtnConfirmarVinculoClick();

    static constexpr int kShown = 200;

  signals:
    void recordChosen(qint64 publicationId, qint64 recordCode);

  private:
    Finder m_finder;
    QTimer* m_typing;
    qint64 m_publication = 0;
    QList<PublicationStore::FoundRecord> m_found;
};
