#include "shell/sync_control.h"

#include "platform/secret_store.h"
#include "sync/url_rules.h"

namespace quillet::shell {

namespace {

std::string Summary(const SyncReport& r) {
    std::string text = "日历同步完成：上传 " + std::to_string(r.sent) + " 项，下载 " +
                       std::to_string(r.fetched) + " 项";
    if (r.deletedHere) text += "，本机删除 " + std::to_string(r.deletedHere) + " 项";
    if (r.deletedThere) text += "，服务器删除 " + std::to_string(r.deletedThere) + " 项";
    if (r.conflicts)
        text += "，冲突 " + std::to_string(r.conflicts) + " 项(本机版本另存为冲突副本)";
    return text + "。";
}

}  // namespace

std::string SyncAddressProblem(const std::string& server) {
    return sync::CheckServerUrl(sync::ReadServerUrl(server));
}

SyncControl::SyncControl(SyncService& service, SecretStore* secrets, SyncHooks hooks)
    : service_(service), secrets_(secrets), hooks_(std::move(hooks)) {
    timer_.setObjectName(QStringLiteral("syncTimer"));
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    firstRound_.setObjectName(QStringLiteral("syncFirstRoundTimer"));
    firstRound_.setSingleShot(true);
    QObject::connect(&firstRound_, &QTimer::timeout, [this] { tick(); });
}

bool SyncControl::sameAccount(const SyncSettings& other) const {
    return other.server == settings_.server && other.user == settings_.user;
}

SyncAccount SyncControl::account() const {
    return {settings_.server, settings_.user, settings_.calendarUrl};
}

void SyncControl::apply(const SyncSettings& settings) {
    if (!sameAccount(settings)) {
        // Another account: its password, its faults and its questions are its own.
        password_.reset();
        askedWithoutStore_ = false;
        roundsWaitForPassword_ = false;
        faultCleared();
    }
    settings_ = settings;
    const int ms = settings_.minutes * 60 * 1000;
    if (!settings_.on) {
        timer_.stop();
        firstRound_.stop();
    } else if (!timer_.isActive() || timer_.interval() != ms) {
        timer_.start(ms);
    }
}

void SyncControl::startRoundSoon(int ms) {
    if (settings_.on) firstRound_.start(ms);
}

void SyncControl::tick() {
    if (!settings_.on || running_ || asking_ || service_.busy() || roundsWaitForPassword_) return;
    start(Job::Round);
}

void SyncControl::syncNow() {
    if (running_ || service_.busy()) {
        hooks_.message("日历同步正在进行，请稍候。");
        return;
    }
    start(Job::Manual);
}

void SyncControl::discover(std::function<void(std::vector<CalendarChoice>)> done) {
    if (running_ || service_.busy()) {
        hooks_.message("日历同步正在进行，请稍候。");
        done({});
        return;
    }
    start(Job::Discover, std::move(done));
}

void SyncControl::start(Job job, std::function<void(std::vector<CalendarChoice>)> discovered) {
    std::string problem;
    if (settings_.server.empty())
        problem = "请先填写日历同步的服务器地址。";
    else if (const std::string bad = SyncAddressProblem(settings_.server); !bad.empty())
        problem = bad;
    else if (settings_.user.empty())
        problem = "请先填写日历同步的用户名。";
    else if (job != Job::Discover && settings_.calendarUrl.empty())
        problem = "请先选择要同步的日历(按“查找日历”)。";
    if (!problem.empty()) {
        if (job == Job::Round)
            fault(job, problem);
        else
            hooks_.message(problem);
        return;
    }
    running_ = true;
    withPassword(job, [this, job, discovered](const std::string& password) {
        run(job, password, discovered);
    });
}

std::optional<std::string> SyncControl::ask(const std::string& why) {
    if (!hooks_.askPassword) return std::nullopt;
    // The question waits for the user: no round starts (and asks again) meanwhile.
    asking_ = true;
    auto typed = hooks_.askPassword(why + "请输入用户 " + settings_.user + " 在 " +
                                    settings_.server + " 上的密码：");
    asking_ = false;
    return typed;
}

void SyncControl::withPassword(Job job, std::function<void(const std::string&)> go) {
    if (password_) return go(*password_);
    const auto askInstead = [this, job, go](const std::string& why) {
        // Without a store the question comes once a run by itself; the buttons ask again.
        if (storeMissing_ && askedWithoutStore_ && job == Job::Round) {
            running_ = false;
            roundsWaitForPassword_ = true;
            return;
        }
        if (storeMissing_) askedWithoutStore_ = true;
        const auto typed = ask(why);
        if (!typed) {
            running_ = false;
            if (job == Job::Round) roundsWaitForPassword_ = true;
            return;
        }
        setPassword(*typed);
        go(*typed);
    };
    if (!secrets_ || storeMissing_) {
        if (!secrets_) noStore("这台电脑上没有运行密钥存储，无法保存密码。");
        return askInstead("");
    }
    const SyncSettings asked = settings_;
    secrets_->read(
        settings_.server, settings_.user, [this, asked, go, askInstead, job](SecretAnswer answer) {
            if (!sameAccount(asked)) {  // the account changed meanwhile: this job is void
                running_ = false;
                return;
            }
            switch (answer.status) {
                case SecretAnswer::Status::Ok:
                    password_ = answer.secret;
                    return go(answer.secret);
                case SecretAnswer::Status::NotFound:
                    return askInstead("");
                case SecretAnswer::Status::NoStore:
                    noStore(answer.message);
                    return askInstead("");
                case SecretAnswer::Status::Failed:
                    running_ = false;
                    return fault(job, "无法从密钥存储读出密码：" + answer.message);
            }
        });
}

void SyncControl::run(Job job, const std::string& password,
                      std::function<void(std::vector<CalendarChoice>)> discovered) {
    if (job == Job::Discover) {
        service_.discover(account(), password,
                          [this, discovered](std::vector<CalendarChoice> found, SyncReport r) {
                              running_ = false;
                              if (!r.ok) {
                                  if (r.passwordRefused) password_.reset();
                                  hooks_.message(r.passwordRefused
                                                     ? "服务器拒绝了密码，请在“密码”中重新输入。"
                                                     : "找不到日历：" + r.error);
                                  return;
                              }
                              if (found.empty()) hooks_.message("服务器上没有找到日历。");
                              if (discovered) discovered(std::move(found));
                          });
        return;
    }
    service_.syncNow(account(), password, [this, job](SyncReport report) {
        running_ = false;
        finished(job, report);
    });
}

void SyncControl::finished(Job job, const SyncReport& report) {
    if (report.ok) {
        faultCleared();
        if (report.sent + report.fetched + report.deletedHere + report.deletedThere +
                report.conflicts >
            0) {
            if (hooks_.tableChanged) hooks_.tableChanged();
        }
        if (!report.leftOnServer.empty()) {
            std::string text = "服务器上有 " + std::to_string(report.leftOnServer.size()) +
                               " 个事件无法作为日程记录保存，已原样留在服务器上：";
            for (const std::string& line : report.leftOnServer) text += "\n" + line;
            hooks_.message(text);
        }
        if (!report.notSent.empty()) {
            std::string text = "服务器不接受 " + std::to_string(report.notSent.size()) +
                               " 项日程，它们只留在本机（下次同步再试）：";
            for (const std::string& line : report.notSent) text += "\n" + line;
            hooks_.message(text);
        }
        if (!report.notWritable.empty()) {
            std::string text = std::to_string(report.notWritable.size()) +
                               " 项日程无法写成日历事件，它们只留在本机：";
            for (const std::string& line : report.notWritable) text += "\n" + line;
            hooks_.message(text);
        }
        if (!report.notDeleted.empty()) {
            std::string text = "服务器不允许删除 " + std::to_string(report.notDeleted.size()) +
                               " 个事件，它们仍在服务器上（下次同步再试）：";
            for (const std::string& line : report.notDeleted) text += "\n" + line;
            hooks_.message(text);
        }
        if (job == Job::Manual) hooks_.message(Summary(report));
        return;
    }
    if (report.passwordRefused) {
        password_.reset();
        note("日历同步：服务器拒绝了密码");
        const auto typed = ask("服务器拒绝了密码。");
        if (!typed) {
            roundsWaitForPassword_ = true;
            return;
        }
        setPassword(*typed);
        start(job);
        return;
    }
    fault(job, report.error.empty() ? std::string("未知错误") : report.error);
}

void SyncControl::fault(Job job, const std::string& text) {
    note("日历同步失败：" + text);
    // The same fault again at the next interval is not said again; a new one is, and a fault
    // of "立即同步" always is, since the user waits for the answer.
    const bool tell = job != Job::Round || text != lastFault_;
    lastFault_ = text;
    if (tell) {
        hooks_.message("日历同步失败：" + text +
                       (job == Job::Round ? "\n\n日程表没有改动，下次同步时会再试。"
                                          : "\n\n日程表没有改动。"));
    }
}

void SyncControl::faultCleared() {
    lastFault_.clear();
    if (noteShown_) note("");
}

void SyncControl::note(const std::string& text) {
    noteShown_ = !text.empty();
    if (hooks_.trayNote) hooks_.trayNote(text);
}

void SyncControl::noStore(const std::string& text) {
    storeMissing_ = true;
    if (storeMissingTold_) return;
    storeMissingTold_ = true;
    hooks_.message(text + "\n日历同步的密码只在本次运行中记在内存里，每次启动程序后询问一次。");
}

void SyncControl::setPassword(const std::string& password) {
    password_ = password;
    roundsWaitForPassword_ = false;
    if (!secrets_ || storeMissing_) return;
    secrets_->write(settings_.server, settings_.user, password, [this](SecretAnswer answer) {
        if (answer.status == SecretAnswer::Status::NoStore)
            noStore(answer.message);
        else if (answer.status == SecretAnswer::Status::Failed)
            hooks_.message("密码没能存入密钥存储：" + answer.message +
                           "\n它只在本次运行中记在内存里。");
    });
}

}  // namespace quillet::shell
