// SecretStore on QtKeychain. Before a job starts, a process without any session bus is answered
// NoStore at once (the bus library would otherwise try to start a bus for us); every other case
// is left to the asynchronous job, with a timer as the bound for a store that never answers.
#include <qt6keychain/keychain.h>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QObject>
#include <QTimer>
#include <memory>

#include "platform/secret_store.h"

namespace quillet {

namespace {

constexpr const char* kNoStoreText = "这台电脑上没有运行密钥存储（Secret Service），无法保存密码。";
constexpr const char* kSilentText = "密钥存储没有回答。";

// The name under which QtKeychain files the password: one entry per server address; the user
// name is the entry's key.
QString ServiceName(const std::string& server) {
    return QStringLiteral("Quillet CalDAV ") + QString::fromStdString(server);
}

bool SessionBusConfigured() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + "/bus");
}

SecretAnswer FromJob(QKeychain::Job* job, bool isRead) {
    SecretAnswer answer;
    switch (job->error()) {
        case QKeychain::NoError:
            answer.status = SecretAnswer::Status::Ok;
            if (isRead) {
                answer.secret =
                    static_cast<QKeychain::ReadPasswordJob*>(job)->textData().toStdString();
            }
            return answer;
        case QKeychain::EntryNotFound:
            answer.status = isRead ? SecretAnswer::Status::NotFound : SecretAnswer::Status::Ok;
            return answer;
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
            answer.status = SecretAnswer::Status::NoStore;
            answer.message = kNoStoreText;
            return answer;
        case QKeychain::AccessDeniedByUser:
        case QKeychain::AccessDenied:
            answer.status = SecretAnswer::Status::Failed;
            answer.message = "密钥存储拒绝了访问(它也许已锁定)";
            return answer;
        default:
            break;
    }
    // The store's own words say whether it is missing or failed: a name nobody owns on the bus
    // means no store runs.
    const QString why = job->errorString();
    if (why.contains("ServiceUnknown") || why.contains("org.freedesktop.secrets") ||
        why.contains("was not provided by any .service files") || why.contains("kwalletd")) {
        answer.status = SecretAnswer::Status::NoStore;
        answer.message = kNoStoreText;
        return answer;
    }
    answer.status = SecretAnswer::Status::Failed;
    answer.message = "密钥存储出错: " + why.toStdString();
    return answer;
}

class KeychainSecretStore final : public SecretStore {
  public:
    explicit KeychainSecretStore(int boundMs) : boundMs_(boundMs) {}

    void read(const std::string& server, const std::string& user, Done done) override {
        auto* job = new QKeychain::ReadPasswordJob(ServiceName(server));
        job->setKey(QString::fromStdString(user));
        run(job, true, std::move(done));
    }
    void write(const std::string& server, const std::string& user, const std::string& secret,
               Done done) override {
        auto* job = new QKeychain::WritePasswordJob(ServiceName(server));
        job->setKey(QString::fromStdString(user));
        job->setTextData(QString::fromStdString(secret));
        run(job, false, std::move(done));
    }
    void remove(const std::string& server, const std::string& user, Done done) override {
        auto* job = new QKeychain::DeletePasswordJob(ServiceName(server));
        job->setKey(QString::fromStdString(user));
        run(job, false, std::move(done));
    }

  private:
    // Answers exactly once: from the job, from the bound, or at once when there is no bus.
    void run(QKeychain::Job* job, bool isRead, Done done) {
        job->setAutoDelete(true);
        job->setInsecureFallback(false);  // never a plain file
        auto answered = std::make_shared<bool>(false);
        auto shared = std::make_shared<Done>(std::move(done));
        auto finish = [answered, shared](SecretAnswer answer) {
            if (*answered) return;
            *answered = true;
            (*shared)(std::move(answer));
        };
        if (!SessionBusConfigured()) {
            delete job;
            QTimer::singleShot(0, [finish] {
                finish({SecretAnswer::Status::NoStore, {}, kNoStoreText});
            });
            return;
        }
        // The bound does not hang on the job: the job deletes itself when it ends.
        QTimer::singleShot(boundMs_, [finish] {
            finish({SecretAnswer::Status::NoStore, {}, kSilentText});
        });
        QObject::connect(job, &QKeychain::Job::finished,
                         [finish, isRead](QKeychain::Job* j) { finish(FromJob(j, isRead)); });
        job->start();
    }

    int boundMs_;
};

}  // namespace

std::unique_ptr<SecretStore> MakeKeychainSecretStore(int boundMs) {
    return std::make_unique<KeychainSecretStore>(boundMs);
}

SecretAnswer WaitForSecret(const std::function<void(SecretStore::Done)>& job) {
    QEventLoop loop;
    auto result = std::make_shared<SecretAnswer>();
    auto over = std::make_shared<bool>(false);
    job([result, over, &loop](SecretAnswer answer) {
        *result = std::move(answer);
        *over = true;
        loop.quit();
    });
    if (!*over) loop.exec();
    return *result;
}

}  // namespace quillet
