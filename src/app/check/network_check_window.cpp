#include "app/check/network_check_window.h"

#include "app/check/finding_table_model.h"
#include "app/shell/app_context.h"
#include "app/shell/remembered.h"

#include "core/editor/network_session.h"
#include "core/translation/keys.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace busmason::app {

namespace tk = translation;

NetworkCheckWindow::NetworkCheckWindow(AppContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
    setObjectName("TForm18");
    setWindowTitle(context.tr(tk::kVerificaRete));
    setSizeGripEnabled(true);

    m_summary = new QLabel(this);
    m_summary->setObjectName("Label1");
    QFont bold = m_summary->font();
    bold.setBold(true);
    m_summary->setFont(bold);

    m_model = new FindingTableModel(context, this);
    m_table = new QTableView(this);
    m_table->setObjectName("StringGrid1");
    m_table->setModel(m_model);
    m_table->setAccessibleName(context.tr(tk::kVerificaRete));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false);
    // One line per finding, so that thousands of them list at once; the whole message of the
    // current finding shows below the table.
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideRight);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(std::max(m_table->fontMetrics().height(), 16) +
                                                     6);
    m_table->setIconSize(QSize(16, 16));
    QHeaderView* header = m_table->horizontalHeader();
    for (int column = 0; column < FindingTableModel::MessageColumn; ++column) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    header->setSectionResizeMode(FindingTableModel::MessageColumn, QHeaderView::Stretch);
    m_table->installEventFilter(this);

    m_detail = new QLabel(this);
    m_detail->setObjectName("Label3");
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_detail->setMinimumHeight(m_detail->fontMetrics().lineSpacing() * 3);

    m_busLoad = new QLabel(this);
    m_busLoad->setObjectName("Label2");
    m_busLoad->setWordWrap(true);
    m_busLoad->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_again = new QPushButton(context.tr(tk::kVerificaDiNuovo), this);
    m_again->setObjectName("Button1");
    m_again->setAutoDefault(false);
    // F5 checks again, as it refreshes a view in most desktop programs.
    m_again->setShortcut(QKeySequence(Qt::Key_F5));
    m_again->setToolTip(m_again->text() + " (" +
                        m_again->shortcut().toString(QKeySequence::NativeText) + ")");
    m_close = new QPushButton(context.tr(tk::kChiudi), this);
    m_close->setObjectName("Button2");
    m_close->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_busLoad, 1);
    buttons->addWidget(m_again);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_detail);
    layout->addLayout(buttons);
    resize(900, 460);

    setTabOrder(m_table, m_again);
    setTabOrder(m_again, m_close);

    connect(m_table, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { openFinding(index.row()); });
    connect(m_table->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &NetworkCheckWindow::showDetail);
    connect(m_model, &QAbstractItemModel::modelReset, this, &NetworkCheckWindow::showDetail);
    connect(m_again, &QPushButton::clicked, this, &NetworkCheckWindow::runCheck);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    showResult();
}

NetworkCheckWindow::~NetworkCheckWindow() = default;

void NetworkCheckWindow::showCheck(QWidget*, editor::NetworkSession& session) {
    prepare(session);
    m_context.dialogs().exec(*this);
    m_session = nullptr;
}

void NetworkCheckWindow::prepare(editor::NetworkSession& session) {
    m_session = &session;
    m_result = check::checkNetwork(session.network());
    showResult();
    if (m_model->rowCount() > 0) {
        m_table->selectRow(0);
    }
    restoreWindowGeometry(*this, m_context.settings());
    m_table->setFocus();
}

void NetworkCheckWindow::runCheck() {
    if (!m_session) {
        return;
    }
    const int row = m_table->currentIndex().isValid() ? m_table->currentIndex().row() : 0;
    m_result = check::checkNetwork(m_session->network());
    showResult();
    if (m_model->rowCount() > 0) {
        m_table->selectRow(std::clamp(row, 0, m_model->rowCount() - 1));
    }
}

bool NetworkCheckWindow::openFinding(int row) {
    const model::Diagnostic* finding = m_model->finding(row);
    if (!m_session || !finding || finding->node <= 0) {
        return false;
    }
    const int address = finding->node;
    const auto& list = m_session->list();
    const auto entry =
        std::find_if(list.begin(), list.end(),
                     [&](const editor::NetworkListEntry& e) { return e.address == address; });
    NodeConfigurator* configurator = m_context.windows().nodeConfig;
    if (entry == list.end() || !configurator) {
        return false;
    }
    configurator->configureNode(this, *m_session, address, QString::fromStdString(entry->caption));
    runCheck();
    return true;
}

void NetworkCheckWindow::showResult() {
    m_model->setFindings(m_result.findings);
    m_summary->setText(summaryText(m_context, m_result));
    m_busLoad->setText(busLoadText(m_context, m_result));
    m_table->setAccessibleDescription(m_summary->text());
}

void NetworkCheckWindow::showDetail() {
    const QModelIndex current = m_table->currentIndex();
    const model::Diagnostic* finding =
        current.isValid() ? m_model->finding(current.row()) : nullptr;
    if (!finding) {
        m_detail->clear();
        return;
    }
    QStringList where;
    where << m_model->severityText(finding->severity) << QString::fromStdString(finding->code);
    if (finding->node > 0) {
        where << m_model->headerData(FindingTableModel::NodeColumn, Qt::Horizontal).toString() +
                     " " + QString::number(finding->node);
    }
    if (!finding->object.empty()) {
        where << QString::fromStdString(finding->object);
    }
    m_detail->setText(where.join(", ") + ": " + QString::fromStdString(finding->message));
}

QString NetworkCheckWindow::summaryText(const AppContext& context,
                                        const check::CheckResult& result) {
    return context.tr(tk::kRiepilogoVerifica)
        .arg(result.count(model::Severity::Error))
        .arg(result.count(model::Severity::Warning))
        .arg(result.count(model::Severity::Note));
}

QString NetworkCheckWindow::busLoadText(const AppContext& context,
                                        const check::CheckResult& result) {
    if (!result.busLoad) {
        return context.tr(tk::kCaricoBusIgnoto);
    }
    return context.tr(tk::kCaricoBus)
        .arg(QString::number(result.busLoad->percent, 'f', 1))
        .arg(result.busLoad->synchronousPdos)
        .arg(result.busLoad->guardedNodes);
}

bool NetworkCheckWindow::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a finding opens it; the table would otherwise pass the key on to the dialog.
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_table->currentIndex().isValid()) {
                openFinding(m_table->currentIndex().row());
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void NetworkCheckWindow::done(int result) {
    saveWindowGeometry(*this, m_context.settings());
    QDialog::done(result);
}

} // namespace busmason::app
