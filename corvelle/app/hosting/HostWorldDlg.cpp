/*
 * Fills a modal dialog with the hosting settings and leaves the user's choices in its public
 * members. The constructor loads the values, the caller may then change them and must set m_noPort
 * before DoModal, and after IDOK it reads them back. Opening or closing the port is left to the
 * caller.
 */
#include "app/hosting/HostWorldDlg.h"

#include "app/hosting/HostingRules.h"
#include "app/hosting/hosting_res.h"

#include "mirelith/client.h"
#include "mirelith/config.h"

#include <cstdio>
#include <cstdlib>

CHostWorldDlg::CHostWorldDlg(CWnd* parent, VulkServer* server)
    : CDialog(IDD_HOST_WORLD, parent), m_port(0), m_visibility(0), m_security(2), m_disallow(0), m_noPort(1)
{
    // Without a server the port counts as 0 and the level as 2, the strictest choice; a level
    // other than 0 or 1 also becomes 2.
    m_port = server ? server->GetServerPort() : 0;
    const int level = server ? (int)server->GetServerSafetyLevel() : 2;
    m_security = level == 0 ? 0 : level == 1 ? 1 : 2;
    if (m_port != 0) {
        switch (server->GetWorldVisibility()) {
        case WORLD_PUBLIC: m_visibility = 0; break;
        case WORLD_PRIVATE: m_visibility = 1; break;
        default: m_visibility = 2; break;
        }
    } else {
        const char* port = GetConfig("host-port", "0", 1);
        m_port = port ? std::atoi(port) : 0;
        const char* vis = GetConfig("host-visibility", "public", 1);
        m_visibility = hostrules::VisibilityChoice(vis ? vis : "");
    }
}

void CHostWorldDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_HOST_PORT, m_port);
    DDX_CBIndex(dx, IDC_HOST_VISIBILITY, m_visibility);
    DDX_CBIndex(dx, IDC_HOST_SECURITY, m_security);
    DDX_Check(dx, IDC_HOST_DISALLOW, m_disallow);
}

BOOL CHostWorldDlg::OnInitDialog()
{
    // The strings go in before the base OnInitDialog, which selects entries by index through
    // DoDataExchange; in an empty box the selection would fail. Their order must match the numbers
    // of m_visibility and m_security.
    for (const char* v : {"Public", "Private", "Invisible"})
        SendDlgItemMessage(IDC_HOST_VISIBILITY, CB_ADDSTRING, 0, (LPARAM)v);
    for (const char* s : {"Trusted", "Safe", "Ultrasafe"})
        SendDlgItemMessage(IDC_HOST_SECURITY, CB_ADDSTRING, 0, (LPARAM)s);
    CDialog::OnInitDialog();
    if (!m_noPort)
        if (CWnd* box = GetDlgItem(IDC_HOST_DISALLOW))
            box->ShowWindow(SW_SHOW);
    return TRUE;
}

void CHostWorldDlg::OnOK()
{
    // Text that is no number fails the exchange, and the dialog stays open with nothing saved.
    if (!UpdateData(TRUE))
        return;
    // No choice is stored as the default, so it never reads back as invisible.
    SetUserConfig("host-visibility", hostrules::VisibilityName(m_visibility), 1);
    // The port of a running host is not written to the configuration, so a one-time change leaves
    // the default alone.
    if (m_noPort) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", m_port);
        SetUserConfig("host-port", text, 1);
    }
    EndDialog(IDOK);
}
