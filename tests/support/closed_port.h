// SPDX-License-Identifier: MIT
#pragma once
// A loopback address on which nothing listens: a site that cannot be reached.
#include <QHostAddress>
#include <QString>
#include <QTcpServer>

namespace zunt::test {

inline QString ClosedPortUrl() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return QString("http://127.0.0.1:%1").arg(port);
}

} // namespace zunt::test
