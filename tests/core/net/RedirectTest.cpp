#include "NetTestSupport.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <map>

using namespace tarnwick;
using namespace tarnwick::test;

namespace {

// One HTTP/1.1 request as a test listener received it.
struct ReceivedRequest
{
    QByteArray path;
    std::map<QByteArray, QByteArray> headers; // names in lower case
};

// A plain HTTP listener on one loopback address: answers each path from its table (status,
// extra header lines, body) and records every request it got, headers included.
class RedirectTestListener : public QObject
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray headerLines;
        QByteArray body;
    };

    explicit RedirectTestListener(const QHostAddress &address)
    {
        listening = server.listen(address);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
            }
        });
    }
    QString base() const
    {
        return QStringLiteral("http://%1:%2").arg(server.serverAddress().toString()).arg(server.serverPort());
    }

    bool listening = false;
    std::map<QByteArray, Answer> answers;
    QList<ReceivedRequest> received;

private:
    void onData(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            return;
        }
        ReceivedRequest request;
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        request.path = lines.value(0).split(' ').value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0) {
                request.headers[lines.at(i).left(colon).trimmed().toLower()]
                    = lines.at(i).mid(colon + 1).trimmed();
            }
        }
        const qsizetype length
            = request.headers.count("content-length") ? request.headers["content-length"].toLongLong() : 0;
        if (buffer.size() < headEnd + 4 + length) {
            return;
        }
        m_buffers.remove(socket);
        received.append(request);
        const auto found = answers.find(request.path);
        const Answer answer = found != answers.end() ? found->second : Answer { 404, {}, {} };
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n" + answer.headerLines
            + "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n"
            + answer.body);
        socket->disconnectFromHost();
    }

    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

const QByteArray kOkEnvelope = R"({"code":200,"msg":"ok","data":{}})";

} // namespace

// A reply that sends an API request on to another host is not followed: the signed headers and
// the token never reach that host, the call fails at once without a retry. A redirect within the
// API's own address is still followed.
TEST_F(NetTest, ApiRequestsNeverFollowARedirectOffTheirHost)
{
    RedirectTestListener api(QHostAddress(QStringLiteral("127.0.0.1")));
    RedirectTestListener elsewhere(QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_TRUE(api.listening);
    // Linux answers on the whole of 127.0.0.0/8.
    ASSERT_TRUE(elsewhere.listening) << "no second loopback address to listen on";
    ApiConfig::setCurrent(testConfig(api.base()));
    signIn(12, QStringLiteral("secret-token"));
    elsewhere.answers["/landing"] = { 200, {}, kOkEnvelope };
    api.answers["/away"] = { 307, "Location: " + elsewhere.base().toUtf8() + "/landing\r\n", {} };
    api.answers["/moved"] = { 307, "Location: /landing-here\r\n", {} };
    api.answers["/landing-here"] = { 200, {}, kOkEnvelope };

    DioManager dio;
    dio.setOptions({ .retryDelaysMs = { 0, 0, 0 } });
    const BaseEntity<QJsonObject> away
        = drive(dio.request<QJsonObject>(ApiMethod::GET, QStringLiteral("/away")));
    EXPECT_EQ(away.code, -1);
    EXPECT_TRUE(elsewhere.received.isEmpty());
    EXPECT_EQ(api.received.size(), 1);

    const BaseEntity<QJsonObject> moved
        = drive(dio.request<QJsonObject>(ApiMethod::GET, QStringLiteral("/moved")));
    EXPECT_EQ(moved.code, 200);
    ASSERT_EQ(api.received.size(), 3);
    EXPECT_EQ(api.received.last().path, QByteArray("/landing-here"));
    EXPECT_EQ(api.received.last().headers["token"], QByteArray("secret-token"));
}
