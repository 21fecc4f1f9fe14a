#pragma once

#include "app/shell/window_seams.h"

#include "core/check/network_check.h"

#include <QDialog>

class QLabel;
class QModelIndex;
class QPushButton;
class QTableView;

namespace busmason::app {

class AppContext;
class FindingTableModel;

/// Lists what the network check finds in the session's network: one row per finding with its
/// severity, code, node, object and message (the current one in full below the list), the bus
/// load of one cycle and a summary line.
/// Double-click or Enter on a finding about a node opens that node's configuration, after which
/// the check runs again; so does "check again".
class NetworkCheckWindow : public QDialog, public NetworkCheckView {
    Q_OBJECT

public:
    explicit NetworkCheckWindow(AppContext& context, QWidget* parent = nullptr);
    ~NetworkCheckWindow() override;

    void showCheck(QWidget* parent, editor::NetworkSession& session) override;

    /// Checks session's network and shows the result; the window keeps session for the node
    /// configurations it opens and for checking again.
    void prepare(editor::NetworkSession& session);
    /// Checks the session's network again, keeping the selected row where it can.
    void runCheck();
    /// Opens the node configuration of the finding at row, when it is about a node of the
    /// network, and checks again once it closes. False when the row names no such node.
    bool openFinding(int row);

    const check::CheckResult& result() const { return m_result; }

    /// "Network check - errors: E, warnings: W, notes: N" for result, in the loaded language.
    static QString summaryText(const AppContext& context, const check::CheckResult& result);
    /// The bus load line for result ("not known" when the check could not work it out).
    static QString busLoadText(const AppContext& context, const check::CheckResult& result);

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showResult();
    /// The whole of the current finding below the table.
    void showDetail();

    AppContext& m_context;
    editor::NetworkSession* m_session = nullptr;
    check::CheckResult m_result;

    FindingTableModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_busLoad = nullptr;
    QLabel* m_detail = nullptr;
    QPushButton* m_again = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace busmason::app
