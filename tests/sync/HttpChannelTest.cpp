/*
 * Tests how the back-office connection reads HTTP replies, using a loopback TCP server that
 * answers with raw bytes each test scripts. The fixture points the connection at the server's port
 * and opens it, and each test then sets `server.answer` and calls one method. The server records
 * every request line and counts the connections it accepts. This lets the tests check that a call
 * was sent only once and whether a later call reconnected. The cases cover the three reply
 * framings, a connection broken after sending, an idle hang-up, a reply that is not HTTP and chunk
 * sizes over the reply limit.
 */
#include "BackOfficeConnection.h"
#include "HttpRequests.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QJsonArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <functional>

namespace {

// An HTTP server on loopback whose replies the test writes byte for byte. The session
// opening (GetPlatformName) gets a plain reply; every other request gets `answer`.
class ScriptedServer : public QTcpServer
{
public:
    // The raw reply to a method call, and whether the server hangs up after writing it.
    struct Answer
    {
        QByteArray bytes;
        bool hangUp = false;
    };

    // Port 0 lets the system choose a free port, which SetUp reads back through serverPort().
    ScriptedServer() { listen(QHostAddress::LocalHost, 0); }

    Answer answer;
    QStringList requests; // the request lines, in arrival order
    int connections = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // The server is the parent, so a socket that never disconnects is still deleted along with
        // the server.
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        ++connections;
        // Each socket has its own buffer, kept alive by the lambda, so a request split across
        // several readyRead signals is put back together before it is answered.
        auto pending = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, pending] { serve(*socket, *pending); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void serve(QTcpSocket &socket, QByteArray &pending)
    {
        pending += socket.readAll();
        // Each complete request taken from the buffer is answered in turn, so several requests
        // arriving in one read each get a reply.
        while (const std::optional<QByteArray> requestLine = TakeHttpRequest(pending)) {
            requests.append(QString::fromLatin1(*requestLine));
            // The session opening always gets its own reply, so `answer` and its hang-up apply
            // only to method calls.
            if (requestLine->contains("GetPlatformName")) {
                const QByteArray body = R"({"result":["Servidor de teste"]})";
                socket.write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                continue;
            }
            socket.write(answer.bytes);
            // Returning leaves anything still in the buffer unanswered, because the socket is
            // closing.
            if (answer.hangUp) {
                socket.flush();
                socket.disconnectFromHost();
                return;
            }
        }
    }
};

class HttpChannel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isListening());
        link.SetParams({QStringLiteral("HostName=127.0.0.1"), QStringLiteral("Port=%1").arg(server.serverPort()),
                        QStringLiteral("DSAuthenticationUser=u"), QStringLiteral("DSAuthenticationPassword=p")});
        // A framing the reader cannot end makes the call fail after five seconds instead of
        // leaving the test waiting.
        link.SetReadTimeout(5000);
        link.Open();
    }

    // Every test calls the same method, and callsOfMethod counts how often "Metodo" reached the
    // server.
    QJsonArray call() { return link.Call(QStringLiteral("TServidor"), QStringLiteral("Metodo"), {}); }

    int callsOfMethod() const
    {
        int calls = 0;
        for (const QString &line : server.requests)
            calls += line.contains(QLatin1String("Metodo")) ? 1 : 0;
        return calls;
    }

    ScriptedServer server;
    TBackOfficeConnection link;
};

} // namespace

TEST_F(HttpChannel, Replies_AreReadWhateverTheirFraming)
{
    // Chunk sizes are hex: "5" covers `{"res` and "b" (11) covers `ult":["B"]}`. The declared
    // length 16 is exactly the size of `{"result":["A"]}`.
    const struct
    {
        const char *why;
        ScriptedServer::Answer answer;
        QString result;
    } cases[] = {
        {"a declared length",
         {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 16\r\n\r\n{\"result\":[\"A\"]}"},
         QStringLiteral("A")},
        {"chunks, the first split inside a word",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"res\r\nb\r\nult\":[\"B\"]}\r\n0\r\n\r\n"},
         QStringLiteral("B")},
        {"no length, ended by the server hanging up",
         {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"result\":[\"C\"]}", true},
         QStringLiteral("C")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        server.answer = c.answer;
        EXPECT_EQ(call(), QJsonArray{c.result});
        // The second call checks that the connection is still usable after each framing, including
        // after the server hung up in the third case.
        EXPECT_EQ(call(), QJsonArray{c.result}) << "and again, on the same or a new connection";
    }
}

TEST_F(HttpChannel, ConnectionBrokenAfterSending_FailsTheCallWithoutSendingItAgain)
{
    // Empty bytes with a hang-up: the server reads the request, then closes without any reply.
    server.answer = {QByteArray(), true};
    try {
        call();
        ADD_FAILURE() << "the call did not fail";
    } catch (const TBackOfficeError &error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Socket Error # 2\n"))) << qPrintable(error.Message());
    }
    // The server logged the method exactly once, so the failed call was not sent again.
    EXPECT_EQ(callsOfMethod(), 1) << "a request that may have been carried out is not repeated";

    server.answer = {"HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n{\"result\":[\"D\"]}"};
    EXPECT_EQ(call(), QJsonArray{QStringLiteral("D")}) << "the next call connects again";
}

TEST_F(HttpChannel, ConnectionClosedWhileIdle_IsOpenedAgainForTheNextCall)
{
    // A complete reply without "Connection: close", after which the server hangs up anyway.
    server.answer = {"HTTP/1.1 200 OK\r\nContent-Length: 16\r\n\r\n{\"result\":[\"E\"]}", true};
    EXPECT_EQ(call(), QJsonArray{QStringLiteral("E")});
    QTest::qWait(100); // the hang-up reaches this side before the next call
    const int before = server.connections;
    EXPECT_EQ(call(), QJsonArray{QStringLiteral("E")});
    EXPECT_EQ(callsOfMethod(), 2);
    // The call that follows the idle hang-up succeeds over exactly one new connection.
    EXPECT_EQ(server.connections, before + 1) << "a new connection, not a failed call";
}

TEST_F(HttpChannel, ReplyThatIsNoHttp_IsAnInvalidReply)
{
    // The status line is not HTTP, and the hang-up ends the read, so only the reply's form can
    // make the call fail.
    server.answer = {"SMTP ready\r\n\r\n", true};
    try {
        call();
        ADD_FAILURE() << "the call did not fail";
    } catch (const TBackOfficeError &error) {
        EXPECT_EQ(error.Message(), TBackOfficeConnection::InvalidReplyText(QStringLiteral("resposta HTTP inválida.")));
    }
}

TEST_F(HttpChannel, ChunkAnnouncedBeyondTheReplyLimit_FailsAtOnceAsTooLarge)
{
    link.SetMaxReplySize(1024 * 1024);
    // The sizes are hex: the two largest are at the signed 64-bit maximum and one below it, and
    // 100001 is 1048577, one byte over the 1 MB limit. The body sent is only 16 bytes, so the
    // error has to come from the announced size, not from reading the body.
    const char *const sizes[] = {"7fffffffffffffff", "7ffffffffffffffe", "100001"};
    for (const char *size : sizes) {
        SCOPED_TRACE(size);
        server.answer = {QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") + size
                         + "\r\n{\"result\":[\"F\"]}\r\n0\r\n\r\n"};
        try {
            call();
            ADD_FAILURE() << "the call did not fail";
        } catch (const TBackOfficeError &error) {
            EXPECT_EQ(error.Message().toStdString(),
                TBackOfficeConnection::InvalidReplyText(QStringLiteral("resposta maior que 1 MB.")).toStdString());
        }
    }
}
