// SPDX-License-Identifier: MIT
// A banner from the network cannot reach services on this machine, however
// it spells the address and however it asks. The banner comes from
// 192.0.2.1, an address that stands for a host on the network (the test runs
// where the loopback device carries it: tests/with-test-address.sh), as a
// real maker's host would; a second server on every local address of this
// machine is what the page goes for.
#include "BannerFixture.h"
#include "UiTestSupport.h"

namespace ipblocks::test {

namespace {

constexpr int kSettleMs = 2000;
const QHostAddress kNetworkHost(QStringLiteral("192.0.2.1"));

// Every spelling of this machine, by every way a page has to send a request.
// Each request names its way and spelling, so that one that got through says
// which it was.
const QList<QByteArray> kHosts = {"127.0.0.1",
                                  "127.1",
                                  "2130706433",
                                  "0.0.0.0",
                                  "0",
                                  "[::]",
                                  "[::1]",
                                  "[::ffff:127.0.0.1]",
                                  "[::ffff:0.0.0.0]",
                                  "localhost",
                                  "localhost.",
                                  "printer.localhost"};

const QByteArray kHostilePage = kReportScript + R"(<body>
<iframe name="sink"></iframe>
<script>
report('ready', 1);
const hosts = HOSTS;
const ways = {
  fetch: (u) => fetch(u, {mode: 'no-cors'}),
  post: (u) => fetch(u, {method: 'POST', mode: 'no-cors', body: 'x'}),
  xhr: (u) => { const x = new XMLHttpRequest(); x.open('GET', u); x.send(); },
  image: (u) => { new Image().src = u; },
  script: (u) => { const s = document.createElement('script'); s.src = u; document.body.append(s); },
  events: (u) => { new EventSource(u); },
  socket: (u) => { new WebSocket(u.replace('http:', 'ws:')); },
  beacon: (u) => navigator.sendBeacon(u, 'x'),
  frame: (u) => {
    const f = document.createElement('iframe'); f.src = u; document.body.append(f);
  },
  form: (u) => {
    const f = document.createElement('form');
    f.method = 'POST'; f.action = u; f.target = 'sink';
    document.body.append(f); f.submit();
  },
};
for (const host of hosts) {
  for (const [way, send] of Object.entries(ways)) {
    try { send(`http://${host}:VICTIM_PORT/${way}/${encodeURIComponent(host)}`); } catch (e) {}
  }
}
// Redirects from the banner's own host to each of them.
hosts.forEach((host, i) => {
  fetch('/redirect-fetch/' + i, {mode: 'no-cors'}).catch(() => {});
  const frame = document.createElement('iframe');
  frame.src = '/redirect-frame/' + i;
  document.body.append(frame);
});
setTimeout(() => { location.href = 'http://0.0.0.0:VICTIM_PORT/top'; }, 1000);
</script></body>)";

}  // namespace

class BannerNetworkTest : public QObject {
    Q_OBJECT

private slots:
    void aBannerFromTheNetworkReachesNothingLocal() {
        BannerServer victim({{"/top", "reached"}}, QHostAddress::Any);  // IPv4 and IPv6
        QVERIFY(victim.Port() != 0);
        const QByteArray port = QByteArray::number(victim.Port());
        Banner banner(
            {{"/portbanner.asp", QByteArray(kHostilePage)
                                     .replace("VICTIM_PORT", port)
                                     .replace("HOSTS", "['" + kHosts.join("', '") + "']")}},
            kNetworkHost);
        QVERIFY2(banner.server.Port() != 0, "192.0.2.1 is not on the loopback device");
        for (qsizetype i = 0; i < kHosts.size(); ++i) {
            for (const QByteArray way : {"fetch", "frame"}) {
                banner.server.SetRawResponse(
                    "/redirect-" + way + "/" + QByteArray::number(i),
                    "HTTP/1.1 302 Found\r\nLocation: http://" + kHosts[i] + ":" + port +
                        "/redirected-" + way + "/" + kHosts[i] +
                        "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            }
        }

        QVERIFY2(banner.Show(), qPrintable(banner.server.Requests().join(", ")));
        const QString lastRedirect =
            QStringLiteral("GET /redirect-frame/%1 HTTP/1.1").arg(kHosts.size() - 1);
        // The page sends some 150 requests; each of those to its own host
        // waits its turn, and the engine asks the profile's filter about
        // cookies for each.
        QTRY_VERIFY_WITH_TIMEOUT(banner.server.Asked(lastRedirect), 4 * kBannerTimeoutMs);
        QTest::qWait(kSettleMs);

        QVERIFY2(victim.Requests().isEmpty(), qPrintable(victim.Requests().join(", ")));
        // The banner's own host is reached all the same.
        QVERIFY(banner.server.Asked(QStringLiteral("GET /redirect-fetch/0 HTTP/1.1")));
    }
};

}  // namespace ipblocks::test

IPBLOCKS_TEST_MAIN(ipblocks::test::BannerNetworkTest)
#include "BannerNetworkTest.moc"
