// The fleet: the Prometheus text and the fleet model from broker messages,
// then a venue with the real parts: a mosquitto broker, three headless
// programs on simulators, the --fleet program, its /api/state, /metrics and
// its page in headless Chromium.
#include "feeds/lineexport.h"
#include "feeds/statusjson.h"
#include "fleet/fleetmodel.h"
#include "support/browser.h"
#include "support/netsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace zun;

namespace {

const QByteArray kToken = "fleet-token-0123456789";

QString program()
{
    return QCoreApplication::applicationDirPath() + "/../src/zunoria";
}

// The body of an HTTP answer.
QByteArray body(const QByteArray &answer)
{
    return answer.mid(answer.indexOf("\r\n\r\n") + 4);
}

QByteArray fetch(quint16 port, const QByteArray &target, const QByteArray &headers = {})
{
    return exchange(port, "GET " + target + " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n" +
                              headers + "\r\n");
}

QJsonArray stateLines(quint16 port)
{
    return QJsonDocument::fromJson(body(fetch(port, "/api/state?token=" + kToken)))
        .object()["lines"]
        .toArray();
}

QJsonObject lineNamed(const QJsonArray &lines, const QString &name)
{
    for (const QJsonValue &line : lines)
        if (line["line"].toString() == name)
            return line.toObject();
    return {};
}

QJsonObject receiverAt(const QJsonObject &line, int address)
{
    for (const QJsonValue &rx : line["receivers"].toArray())
        if (rx["address"].toInt() == address)
            return rx.toObject();
    return {};
}

// "stageA on rack1 2 [1 Vox on][2 Gtr off alarm]; … alarms=N first=A"
QString describe(const FleetModel &model)
{
    QStringList lines;
    for (const FleetLine &line : model.lines()) {
        QString text = QStringLiteral("%1 %2 %3 %4 ")
                           .arg(line.name, line.online ? "on" : "off", line.host)
                           .arg(line.receiversFound);
        for (const Receiver &rx : line.receivers)
            text += QStringLiteral("[%1 %2 %3%4]")
                        .arg(rx.address)
                        .arg(rx.name, rx.online ? "on" : "off", line.alarmed(rx.address) ? " alarm" : "");
        for (const BusCounters &c : line.health)
            text += QStringLiteral("{%1 %2/%3}").arg(c.address).arg(c.exchanges).arg(c.timeouts);
        lines << text;
    }
    QString text = lines.join("; ") + QStringLiteral(" alarms=%1").arg(model.alarms().size());
    if (!model.alarms().empty())
        text += QStringLiteral(" first=%1").arg(model.alarms().front()["address"].toInt());
    return text;
}

QString rxState(int address, const QString &name, bool online)
{
    return QStringLiteral(
               "zunoria/stageA/rx/%1/state {\"address\":%2,\"name\":\"%3\",\"freq\":606.5,\"rfa\":50,"
               "\"rfb\":40,\"af\":20,\"battery\":80,\"mute\":false,\"online\":%4}")
        .arg(address, 2, 10, QLatin1Char('0'))
        .arg(address)
        .arg(name, online ? "true" : "false");
}

QString alarm(int address, const QString &kind, const QString &state)
{
    return QStringLiteral(
               "zunoria/stageA/alarm {\"line\":\"elsewhere\",\"address\":%1,\"name\":\"Vox\",\"kind\":\"%2\","
               "\"state\":\"%3\",\"time\":\"2026-05-01T20:00:00+02:00\"}")
        .arg(address)
        .arg(kind, state);
}

} // namespace

class TestFleet : public QObject
{
    Q_OBJECT
private slots:
    // What Prometheus scrapes: each family with HELP and TYPE, label values
    // escaped, stale levels of a receiver nobody watches left out.
    void metricsText_data()
    {
        QTest::addColumn<QString>("lineName");
        QTest::addColumn<bool>("lineOnline");
        QTest::addColumn<QString>("rxName");
        QTest::addColumn<bool>("rxOnline");
        QTest::addColumn<int>("battery");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QString labels = "line=\"stageA\",address=\"3\",name=\"Vox1\"";
        QTest::newRow("watched receiver")
            << "stageA" << true << "Vox1" << true << 80
            << QStringList{"zunoria_receiver_online{" + labels + "} 1",
                           "zunoria_receiver_rf_dbm{" + labels + ",antenna=\"a\"} -67",
                           "zunoria_receiver_rf_dbm{" + labels + ",antenna=\"b\"} -87",
                           "zunoria_receiver_audio{" + labels + "} 40",
                           "zunoria_receiver_battery_percent{" + labels + "} 80",
                           "zunoria_receiver_muted{" + labels + "} 1",
                           "zunoria_bus_exchanges_total{line=\"stageA\",address=\"3\"} 1200",
                           "zunoria_bus_timeouts_total{line=\"stageA\",address=\"3\"} 7",
                           "zunoria_bus_round_trip_seconds{line=\"stageA\",address=\"3\"} 0.0041"}
            << QStringList{"zunoria_bus_round_trip_seconds{line=\"stageA\",address=\"4\"}"};
        QTest::newRow("label values escaped") << "st\\a\"ge" << true << "V\"o\\x\n1" << true << 80
                                              << QStringList{"zunoria_receiver_online{line=\"st\\\\a\\\"ge\","
                                                             "address=\"3\",name=\"V\\\"o\\\\x\\n1\"} 1"}
                                              << QStringList{};
        QTest::newRow("receiver offline")
            << "stageA" << true << "Vox1" << false << 80
            << QStringList{"zunoria_receiver_online{" + labels + "} 0"}
            << QStringList{"zunoria_receiver_rf_dbm{", "zunoria_receiver_audio{",
                           "zunoria_receiver_battery_percent{", "zunoria_receiver_muted{"};
        QTest::newRow("line offline: its receivers are not watched")
            << "stageA" << false << "Vox1" << true << 80
            << QStringList{"zunoria_receiver_online{" + labels + "} 0"}
            << QStringList{"zunoria_receiver_rf_dbm{", "zunoria_receiver_battery_percent{"};
        QTest::newRow("battery not known yet") << "stageA" << true << "Vox1" << true << -1
                                               << QStringList{"zunoria_receiver_audio{" + labels + "} 40"}
                                               << QStringList{"zunoria_receiver_battery_percent{"};
    }
    void metricsText()
    {
        QFETCH(QString, lineName);
        QFETCH(bool, lineOnline);
        QFETCH(QString, rxName);
        QFETCH(bool, rxOnline);
        QFETCH(int, battery);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        Receiver rx;
        rx.address = 3;
        rx.name = rxName;
        rx.levels.rfA = 66; // -67 dBm
        rx.levels.rfB = 33; // -87 dBm
        rx.levels.audio = audioMeterFromPercent(40);
        rx.batteryPercent = battery;
        rx.mute = true;
        rx.online = rxOnline;
        const LineSnapshot line{lineName, lineOnline, "rack1",
                                1,        {rx},       {{3, 1200, 7, 0.0041}, {4, 5, 5, -1}}};
        const QString text = QString::fromUtf8(zun::metricsText({line}));
        for (const QString &sample : present)
            QVERIFY2(text.contains(sample + '\n'), qPrintable(sample + "\nnot in\n" + text));
        for (const QString &sample : absent)
            QVERIFY2(!text.contains(sample), qPrintable(sample + "\nin\n" + text));
        const QStringList families{
            "zunoria_receiver_online gauge",      "zunoria_receiver_rf_dbm gauge",
            "zunoria_receiver_audio gauge",       "zunoria_receiver_battery_percent gauge",
            "zunoria_receiver_muted gauge",       "zunoria_bus_exchanges_total counter",
            "zunoria_bus_timeouts_total counter", "zunoria_bus_round_trip_seconds gauge"};
        for (const QString &family : families) {
            QVERIFY2(text.contains("# TYPE " + family + '\n'), qPrintable(family));
            QVERIFY2(text.contains("# HELP " + family.section(' ', 0, 0) + ' '), qPrintable(family));
        }
        // Every sample line parses: name{labels} value.
        static const QRegularExpression sampleLine(
            "^[a-z_]+\\{([a-z]+=\"([^\"\\\\]|\\\\.)*\",?)+\\} -?[0-9.e+-]+$");
        for (const QString &l : text.split('\n', Qt::SkipEmptyParts))
            QVERIFY2(l.startsWith('#') || sampleLine.match(l).hasMatch(), qPrintable(l));
        // /api/state shows the same receiver, offline with its line.
        const QJsonObject state = QJsonDocument::fromJson(stateJson({line})).object();
        const QJsonObject json = state["lines"][0]["receivers"][0].toObject();
        QCOMPARE(json["name"].toString(), rxName);
        QCOMPARE(json["online"].toBool(), rxOnline && lineOnline);
        QCOMPARE(state["lines"][0]["online"].toBool(), lineOnline);
    }

    // The fleet model from what the broker delivers, junk included.
    // What a line publishes of a receiver, the fleet reads back as it was:
    // every audio percentage, a frequency on a preset, and none known yet.
    void aReceiverReadsBackAsPublished_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("tuned") << "72BE";
        QTest::newRow("lowest code") << "0000";
        QTest::newRow("frequency not known yet") << "";
    }
    void aReceiverReadsBackAsPublished()
    {
        QFETCH(QString, code);
        Receiver rx;
        rx.address = 7;
        rx.name = QStringLiteral("VOX   ");
        rx.channelFreqCode = code;
        rx.levels.rfA = 66;
        rx.levels.rfB = 12;
        rx.batteryPercent = 40;
        rx.online = true;
        for (int percent = 0; percent <= 99; ++percent) {
            rx.levels.audio = audioMeterFromPercent(percent);
            QCOMPARE(rx.audioPercent(), percent);
            const auto back = parseReceiverJson(receiverJsonText(rx));
            QVERIFY(back);
            QCOMPARE(receiverJson(*back), receiverJson(rx));
        }
    }

    void model_data()
    {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("expected");
        const QString online = "zunoria/stageA/status online";
        const QString info = "zunoria/stageA/info {\"host\":\"rack1\",\"receivers\":2,\"pid\":12}";
        QTest::newRow("a line comes up")
            << QStringList{online, info, rxState(1, "Vox", true), rxState(2, "Gtr", true)}
            << "stageA on rack1 2 [1 Vox on][2 Gtr on] alarms=0";
        QTest::newRow("its will says offline")
            << QStringList{online, info, rxState(1, "Vox", true), "zunoria/stageA/status offline"}
            << "stageA off rack1 2 [1 Vox on] alarms=0";
        QTest::newRow("a receiver goes offline, another's state is cleared")
            << QStringList{online, rxState(1, "Vox", true), rxState(2, "Gtr", true), rxState(1, "Vox", false),
                           "zunoria/stageA/rx/02/state "}
            << "stageA on  0 [1 Vox off] alarms=0";
        QTest::newRow("junk changes nothing")
            << QStringList{online,
                           "zunoria/stageA/rx/01/state not json",
                           "zunoria/stageA/rx/02/state {\"address\":3,\"online\":true}",
                           "zunoria/stageA/rx/99/state {\"address\":99,\"online\":true}",
                           "zunoria/stageA/rx/01/set {\"mute\":true}",
                           "zunoria/stageA/health [1,2]",
                           "zunoria/stageA/alarm {\"address\":1,\"kind\":\"battery\",\"state\":\"maybe\"}",
                           "zunoria/sta+ge/status online",
                           "other/stageB/status online",
                           "zunoria/ghost/info "}
            << "stageA on  0  alarms=0";
        QTest::newRow("bus health") << QStringList{online,
                                                   "zunoria/stageA/health "
                                                   "{\"addresses\":[{\"address\":1,\"exchanges\":50,"
                                                   "\"timeouts\":2,\"roundTrip\":0.004},{\"address\":70}]}"}
                                    << "stageA on  0 {1 50/2} alarms=0";
        QTest::newRow("alarms mark their receiver until all are cleared")
            << QStringList{rxState(1, "Vox", true),        rxState(2, "Gtr", true),
                           alarm(1, "battery", "raised"),  alarm(1, "rf-low", "raised"),
                           alarm(1, "battery", "cleared"), alarm(2, "offline", "raised"),
                           alarm(2, "offline", "cleared")}
            << "stageA off  0 [1 Vox on alarm][2 Gtr on] alarms=5 first=1";
        QStringList many{online};
        for (int i = 0; i < FleetModel::kMaxAlarms + 5; ++i)
            many << alarm(i % 64 + 1, "clipping", i % 2 ? "cleared" : "raised");
        QTest::newRow("the alarm list keeps the latest") << many << "stageA on  0  alarms=200 first=6";
        QTest::newRow("lines by name")
            << QStringList{"zunoria/stageB/status online", "zunoria/foh/status offline", online}
            << "foh off  0 ; stageA on  0 ; stageB on  0  alarms=0";
    }
    void model()
    {
        QFETCH(QStringList, messages);
        FleetModel model;
        for (const QString &message : messages)
            model.apply(message.section(' ', 0, 0), message.section(' ', 1).toUtf8());
        QTEST(describe(model), "expected");
        for (const QJsonObject &event : model.alarms())
            QCOMPARE(event["line"].toString(), QStringLiteral("stageA"));
    }

    // zunoria --fleet with what does not go with it: one message, exit 1.
    void badFleetCommandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QStringList fleet{"--fleet", "--mqtt", "127.0.0.1:1", "--web", "1"};
        QTest::newRow("no broker") << QStringList{"--fleet", "--web", "8080"}
                                   << "--fleet needs a broker: --mqtt HOST[:PORT]";
        QTest::newRow("no web port") << QStringList{"--fleet", "--mqtt", "127.0.0.1"}
                                     << "--fleet needs a web port: --web PORT";
        QTest::newRow("headless") << fleet + QStringList{"--headless"}
                                  << "--fleet runs no serial line and takes no --headless";
        QTest::newRow("a line") << fleet + QStringList{"--line", "stageA"}
                                << "--fleet runs no serial line and takes no --line";
        QTest::newRow("demo") << fleet + QStringList{"--demo"}
                              << "--fleet runs no serial line and takes no --demo";
    }
    void badFleetCommandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir config;
        QProcess zunoria;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", config.path());
        zunoria.setProcessEnvironment(environment);
        zunoria.start(program(), arguments);
        QVERIFY(zunoria.waitForFinished(30000));
        QCOMPARE(zunoria.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(zunoria.readAllStandardError()), "zunoria: " + message + '\n');
    }

    // Three lines on one broker, one fleet: its state, its metrics and its
    // page follow the lines, a receiver that leaves and a line that dies.
    void venue()
    {
        QTemporaryDir dir;
        const quint16 mqttPort = freeLoopbackPort();
        Child broker;
        QVERIFY(startServer(broker, "mosquitto", {"-p", QString::number(mqttPort)}, mqttPort));
        const QString mqtt = "127.0.0.1:" + QString::number(mqttPort);
        const QStringList names{"stageA", "stageB", "foh"};
        // Full lines: an address nobody answers costs each program a detection time-out.
        const QList<int> counts{64, 64, 64};
        const quint16 lineWeb = freeLoopbackPort();
        Child sims[3], lines[3];
        for (int i = 0; i < 3; ++i) {
            const QString device = startSimulator(
                sims[i], {"--count", QString::number(counts[i]), "--seed", QString::number(i + 1)});
            QVERIFY(!device.isEmpty());
            QStringList arguments{"--line", names[i], "--mqtt", mqtt};
            if (i == 0)
                arguments << "--web" << QString::number(lineWeb) << "--web-token" << kToken;
            const QByteArray said =
                startHeadless(lines[i], dir.path() + "/config" + QString::number(i), device, arguments);
            QVERIFY2(said.contains(QByteArray::number(counts[i]) + " receivers found"), said.constData());
        }
        Child fleet;
        const quint16 fleetWeb = freeLoopbackPort();
        QVERIFY(startServer(
            fleet, program(),
            {"--fleet", "--mqtt", mqtt, "--web", QString::number(fleetWeb), "--web-token", kToken},
            fleetWeb));

        // Every line, with its receivers, as the lines described themselves.
        QJsonArray state;
        const auto allThere = [&] {
            state = stateLines(fleetWeb);
            for (int i = 0; i < 3; ++i) {
                const QJsonObject line = lineNamed(state, names[i]);
                if (!line["online"].toBool() || line["receivers"].toArray().size() != counts[i] ||
                    line["receiversFound"].toInt() != counts[i])
                    return false;
            }
            return state.size() == 3;
        };
        QVERIFY2(QTest::qWaitFor(allThere, 30000), QJsonDocument(state).toJson().constData());
        const QJsonObject stageA = lineNamed(state, "stageA");
        QCOMPARE(stageA["host"].toString(), QSysInfo::machineHostName());
        const QStringList keys{"address", "af", "battery", "freq", "mute", "name", "online", "rfa", "rfb"};
        QCOMPARE(receiverAt(stageA, 1).keys(), keys);
        QVERIFY(receiverAt(stageA, 1)["online"].toBool());
        // The line's own dashboard tells of its own line alone, under the same names.
        const QJsonArray own = stateLines(lineWeb);
        QCOMPARE(own.size(), 1);
        for (int address = 1; address <= counts[0]; ++address)
            QCOMPARE(receiverAt(own[0].toObject(), address)["name"].toString(),
                     receiverAt(stageA, address)["name"].toString());

        // Metrics for a scraper with the token, and only for it.
        const QByteArray bearer = "Authorization: Bearer " + kToken + "\r\n";
        for (const quint16 port : {fleetWeb, lineWeb}) {
            QVERIFY(fetch(port, "/metrics").startsWith("HTTP/1.1 401"));
            QVERIFY(fetch(port, "/metrics", "Authorization: Bearer wrong-token-0123456789\r\n")
                        .startsWith("HTTP/1.1 401"));
            QVERIFY(fetch(port, "/metrics?token=" + kToken).startsWith("HTTP/1.1 401"));
        }
        QByteArray metrics;
        const auto measured = [&](quint16 port, const QStringList &lineNames) {
            metrics = fetch(port, "/metrics", bearer);
            for (const QString &name : lineNames)
                if (!metrics.contains("zunoria_bus_exchanges_total{line=\"" + name.toUtf8() +
                                      "\",address=\"1\"}") ||
                    !metrics.contains("zunoria_receiver_online{line=\"" + name.toUtf8() + "\",address=\"1\""))
                    return false;
            return metrics.startsWith("HTTP/1.1 200");
        };
        QVERIFY2(QTest::qWaitFor([&] { return measured(fleetWeb, names); }, 30000), metrics.constData());
        QVERIFY2(QTest::qWaitFor([&] { return measured(lineWeb, {"stageA"}); }, 30000), metrics.constData());
        QVERIFY(!metrics.contains("line=\"stageB\""));

        // The page: one section a line, a panel a receiver.
        Browser browser;
        QVERIFY(browser.open(QStringLiteral("http://127.0.0.1:%1/?token=%2").arg(fleetWeb).arg(kToken)));
        const auto page = [&browser](const QString &expected, const QString &expression) {
            return QTest::qWaitFor([&] { return browser.evaluate(expression) == expected; }, 30000);
        };
        QVERIFY(page("3 192", "document.querySelectorAll('section.line').length + ' ' + "
                              "document.querySelectorAll('.rx').length"));

        // A receiver leaves stageB.
        sims[1].process.write("stop 2\n");
        QVERIFY(QTest::qWaitFor(
            [&] { return receiverAt(lineNamed(stateLines(fleetWeb), "stageB"), 2)["online"] == false; },
            30000));
        QVERIFY(page("offline", "document.querySelector('[data-line=\"stageB\"] .rx[data-address=\"2\"]')"
                                ".className.includes('offline') ? 'offline' : 'on'"));

        // foh's program dies without a word: its last will shows it offline.
        ::kill(static_cast<pid_t>(lines[2].process.processId()), SIGKILL);
        QVERIFY(QTest::qWaitFor([&] { return lineNamed(stateLines(fleetWeb), "foh")["online"] == false; },
                                30000));
        QVERIFY(lineNamed(stateLines(fleetWeb), "stageA")["online"].toBool());
        QVERIFY(page("0", "document.querySelector('[data-line=\"foh\"]').dataset.online"));
        static const QRegularExpression fohOff(
            "\\nzunoria_receiver_online\\{line=\"foh\",address=\"1\",name=\"[^\"]*\"\\} 0\\n");
        QVERIFY(QTest::qWaitFor([&] { return fohOff.match(fetch(fleetWeb, "/metrics", bearer)).hasMatch(); },
                                30000));
        QVERIFY(!fetch(fleetWeb, "/metrics", bearer).contains("zunoria_receiver_rf_dbm{line=\"foh\""));
    }
};

QTEST_MAIN(TestFleet)
#include "tst_fleet.moc"
