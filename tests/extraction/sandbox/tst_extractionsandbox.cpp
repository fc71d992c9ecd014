#include "awaittask.h"
#include "engineharness.h"
#include "extraction/sandbox/extractionsandbox.h"

#include <sys/resource.h>

using namespace std::chrono_literals;

namespace {

QString reading(const QString &why)
{
    return "Datei konnte nicht gelesen werden: " + why;
}

ExtractionResult resultOf(QFuture<ExtractionResult> future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 30000))
        return std::unexpected(ExtractionError{"keine Antwort"});
    return future.result();
}

ExtractionResult extract(ExtractionSandbox &sandbox, const QString &path)
{
    return resultOf(sandbox.extract(SourceFile::open(path, path)));
}

} // namespace

class TestExtractionSandbox final : public QObject, EngineHarness
{
    Q_OBJECT

private Q_SLOTS:
    // Refused calls are named in the helpers' log (forwarded here), so that a missing allowance shows.
    void initTestCase() { qputenv("NAMORIX_SECCOMP_TRACE", "1"); }
    void init() { QVERIFY(setUpEngine()); }
    void cleanup() { tearDownEngine(); }

    // One file makes its helper crash, hang or allocate without end: that file fails with its
    // reason, the files before and after it are named, by a replacement helper.
    void failureStaysWithItsFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("reason");
        QTest::newRow("crash") << "absturz.crash" << reading("das Leseprogramm ist abgestürzt (Signal 11)");
        QTest::newRow("hang") << "endlos.hang" << reading("Zeitlimit von 2 s überschritten");
        QTest::newRow("allocation") << "gierig.alloc" << reading("Speichergrenze überschritten");
    }

    void failureStaysWithItsFile()
    {
        QFETCH(QString, fileName);
#if defined(__SANITIZE_ADDRESS__)
        if (fileName.endsWith(".alloc"))
            QSKIP("AddressSanitizer builds set no address-space limit");
#endif
        ExtractionSandbox sandbox(NAMORIX_EXTRACT_TEST, {.perFile = 2s, .helpers = 1});
        RenameEngine::Services services = m_fx->services();
        services.sandbox = &sandbox;
        m_engine = std::make_unique<RenameEngine>(services);

        analyze({touch(m_dir.filePath("vorher.txt")), touch(m_dir.filePath(fileName)),
                 touch(m_dir.filePath("nachher.txt"))});
        const QList<RenameJob> &jobs = m_engine->jobs();
        QCOMPARE(jobs.size(), 3);
        QVERIFY(!jobs[0].hasFailed() && !jobs[2].hasFailed());
        QVERIFY(jobs[1].hasFailed());
        QTEST(jobs[1].failureReason.value_or(""), "reason");
        QCOMPARE(m_engine->error(), "1 von 3 fehlgeschlagen");
    }

    // Under the lock a parser can neither write, nor read outside the allowed trees, nor reach the
    // network, nor start a program.
    void helperIsLockedIn()
    {
        ExtractionSandbox sandbox(NAMORIX_EXTRACT_TEST);
        const QString secret = touch(m_dir.filePath(".ssh/id_ed25519"), "-----BEGIN OPENSSH PRIVATE KEY-----");
        const QString attempts =
            touch(m_dir.filePath("ausbruch.escape"), QString("write %1\nwrite /tmp/namorix-ausbruch\n"
                                                             "read %2\nsocket\nexec /bin/true\nfork\n")
                                                         .arg(m_dir.filePath("neu.txt"), secret)
                                                         .toUtf8());
        const ExtractionResult result = extract(sandbox, attempts);
        QVERIFY2(result, qPrintable(result ? QString() : result.error().message));
        const SandboxState locks = sandbox.state();
        QCOMPARE(locks, SandboxState::probe()); // every lock the kernel offers is in force
        if (!locks.landlockABI && !locks.seccomp)
            QSKIP("this kernel offers neither Landlock nor seccomp");
        QCOMPARE(result->metadata.value("write"), "verweigert"); // by either lock
        QVERIFY(!QFile::exists(m_dir.filePath("neu.txt")) && !QFile::exists("/tmp/namorix-ausbruch"));
        if (locks.landlockABI)
            QCOMPARE(result->metadata.value("read"), "verweigert");
        for (const char *attempt : {"socket", "exec", "fork"})
            if (locks.seccomp)
                QCOMPARE(result->metadata.value(attempt), "verweigert");
    }

    // The filter allows what extraction needs and nothing that reaches the app: each attempt
    // fails with EPERM (by seccomp; the signal by Landlock too). Harmless should one succeed.
    void helperCannotReachTheApp_data()
    {
        QTest::addColumn<QByteArray>("attempt");
        QTest::newRow("prlimit on the app") << QByteArray("prlimit");
        QTest::newRow("setpriority on the app")
            << "setpriority " + QByteArray::number(::getpriority(PRIO_PROCESS, 0)); // the value it has
        QTest::newRow("sched_setaffinity on the app") << QByteArray("sched_setaffinity");
        QTest::newRow("ptrace") << QByteArray("ptrace");
        QTest::newRow("process_vm_readv") << QByteArray("process_vm_readv");
        QTest::newRow("kill the app") << QByteArray("kill");
        QTest::newRow("tgkill the app") << QByteArray("tgkill");
        QTest::newRow("socket(AF_INET)") << QByteArray("inet");
        QTest::newRow("mount, listed nowhere") << QByteArray("mount");
    }

    void helperCannotReachTheApp()
    {
        QFETCH(QByteArray, attempt);
        ExtractionSandbox sandbox(NAMORIX_EXTRACT_TEST);
        const ExtractionResult result = extract(sandbox, touch(m_dir.filePath("ausbruch.escape"), attempt));
        QVERIFY2(result, qPrintable(result ? QString() : result.error().message));
        if (!sandbox.state().seccomp)
            QSKIP("this kernel offers no seccomp");
        QCOMPARE(result->metadata.value(QString::fromUtf8(attempt.split(' ').first())), "verweigert");
    }

    void cancelEndsTheHelpersWork()
    {
        ExtractionSandbox sandbox(NAMORIX_EXTRACT_TEST);
        RenameEngine::Services services = m_fx->services();
        services.sandbox = &sandbox;
        m_engine = std::make_unique<RenameEngine>(services);
        QCoro::Task<QList<RenameJob>> run =
            m_engine->analyze({QUrl::fromLocalFile(touch(m_dir.filePath("endlos.hang")))}, std::nullopt);
        QTRY_COMPARE(sandbox.liveHelpers(), 1);
        QTest::qWait(300); // the helper is spinning on the file
        m_engine->cancel();
        QTRY_COMPARE_WITH_TIMEOUT(sandbox.liveHelpers(), 0, 2000);
        awaitTask(std::move(run));
        QCOMPARE(m_engine->error(), "Analyse abgebrochen");
    }

    // At most as many helpers as allowed, ended once idle for the set time.
    void helpersAreBoundedAndEndWhenIdle()
    {
        ExtractionSandbox sandbox(NAMORIX_EXTRACT_TEST, {.idleRelease = 200ms, .helpers = 2});
        QList<QFuture<ExtractionResult>> results;
        for (int i = 0; i < 5; ++i) {
            const QString path = touch(m_dir.filePath(QString("brief%1.txt").arg(i)), "Brief " + QByteArray::number(i));
            results << sandbox.extract(SourceFile::open(path, path));
        }
        QCOMPARE(sandbox.liveHelpers(), 2);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(resultOf(results[i])->extractedText, "Brief " + QString::number(i));
        QTRY_COMPARE_WITH_TIMEOUT(sandbox.liveHelpers(), 0, 3000);
    }

    // A helper that cannot be started (a broken installation) fails the waiting files with that reason.
    void helperThatCannotStart()
    {
        ExtractionSandbox sandbox(m_dir.filePath("fehlt/namorix-extract"));
        const ExtractionResult result = extract(sandbox, touch(m_dir.filePath("notiz.txt")));
        QVERIFY(!result);
        QVERIFY2(result.error().message.startsWith(reading("das Leseprogramm konnte nicht gestartet werden")),
                 qPrintable(result.error().message));
        QTRY_COMPARE(sandbox.liveHelpers(), 0);
    }

    // GMime converts charsets through iconv, whose modules load on demand: under the lock too.
    void mailCharsetsUnderTheLock_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("Shift_JIS subject") << QByteArray("Subject: =?Shift_JIS?B?kL+LgY+RIDOMjg==?=\n\nText\n")
                                           << QStringLiteral("subject: 請求書 3月\n\nText");
        QTest::newRow("ISO-8859-15 quoted-printable body")
            << QByteArray(
                   "Content-Type: text/plain; charset=iso-8859-15\nContent-Transfer-Encoding: quoted-printable\n\n"
                   "Gr=FC=DFe =A4\n")
            << QStringLiteral("Grüße €");
    }

    void mailCharsetsUnderTheLock()
    {
        QFETCH(QByteArray, message);
        ExtractionSandbox sandbox(NAMORIX_EXTRACT_TEST);
        const ExtractionResult result = extract(sandbox, touch(m_dir.filePath("nachricht.eml"), message));
        QVERIFY2(result, qPrintable(result ? QString() : result.error().message));
        QTEST(result->extractedText, "text");
    }

    // Where the kernel offers neither lock, the helpers still read files, with their limits, and say so.
    void withoutLandlockAndSeccomp()
    {
        ExtractionSandbox sandbox(NAMORIX_EXTRACT_UNCONFINED);
        QSignalSpy changed(&sandbox, &ExtractionSandbox::stateChanged);
        const ExtractionResult result = extract(sandbox, touch(m_dir.filePath("notiz.txt"), "Notiz"));
        QVERIFY(result);
        QCOMPARE(result->extractedText, "Notiz");
        QVERIFY(!sandbox.state().isComplete());
        QCOMPARE(changed.count(), SandboxState::probe().isComplete() ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestExtractionSandbox)
#include "tst_extractionsandbox.moc"
