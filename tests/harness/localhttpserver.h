#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A local HTTP server for the update check: answers each request with the
// next queued answer (the last one repeats) and records the requests.
class LocalHttpServer : public QTcpServer
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray headers;  // extra header lines, each ended by CR LF
    };

    LocalHttpServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }
    void queue(int status, const QByteArray &body, const QByteArray &headers = {}) { answers.append({status, body, headers}); }

    QList<Answer> answers;
    // The request lines and header blocks received.
    QList<QByteArray> requests;

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        requests.append(pending.left(end));
        pending.clear();
        const Answer answer = answers.isEmpty() ? Answer{404, "missing", {}}
                                                : (answers.size() > 1 ? answers.takeFirst() : answers.first());
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\n";
        reply += "Content-Type: text/xml\r\nContent-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        reply += answer.headers + "Connection: close\r\n\r\n" + answer.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QHash<QTcpSocket *, QByteArray> m_pending;
};
