// Delivery of the outbox to the test collector: which endpoints are used, what each answer does
// to the queue, backoff, compression, and stopping while a request hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/log/Log.h"
#include "engine/services/AnalyticsDelivery.h"
#include "engine/services/AnalyticsOutbox.h"
#include "support/Collector.h"
#include "support/RunProgram.h"

namespace {

using engine::AnalyticsOutbox;
using engine::DeliveryAttempt;
using Kind = engine::DeliveryAttempt::Kind;

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

TEST(AnalyticsEndpoint, OnlyHttpsOrLoopbackHttpIsUsed) {
  for (const char* ok : {"https://collector.example.org/events", "HTTPS://a.example:8443", "http://localhost:8080/e",
                         "http://127.0.0.1/e?x=1", "http://[::1]:9000/", "http://LOCALHOST/"})
    EXPECT_EQ(engine::EndpointProblem(ok), "") << ok;
  for (const char* bad : {"", "http://example.org/events", "http://localhost.example.org/", "http://127.0.0.2/",
                          "http://user:secret@localhost/", "https://user@host/", "ftp://localhost/", "localhost:80",
                          "https://host/ x", "https://host\n/", "https:///events", "http://localhost:0/",
                          "http://localhost:99999/", "http://[::1/", "file:///etc/passwd", "https://ho_st/"}) {
    const std::string why = engine::EndpointProblem(bad);
    EXPECT_NE(why, "") << bad;
    EXPECT_EQ(why.find("secret"), std::string::npos) << "the reason never repeats the address";
  }
}

TEST(AnalyticsEndpoint, RetriesBackOffExponentiallyWithJitterAndHonourRetryAfter) {
  engine::DeliveryConfig config;
  config.endpoint = "http://127.0.0.1:1/";
  engine::AnalyticsDelivery delivery(config);
  EXPECT_DOUBLE_EQ(delivery.RetryDelay(1, -1, 0.0), 0.5);
  EXPECT_DOUBLE_EQ(delivery.RetryDelay(1, -1, 1.0), 1.0);
  EXPECT_DOUBLE_EQ(delivery.RetryDelay(4, -1, 1.0), 8.0);
  EXPECT_DOUBLE_EQ(delivery.RetryDelay(40, -1, 1.0), 300.0);
  EXPECT_DOUBLE_EQ(delivery.RetryDelay(40, -1, 0.0), 150.0);
  EXPECT_DOUBLE_EQ(delivery.RetryDelay(1, 7.0, 0.3), 7.0);
  EXPECT_DOUBLE_EQ(delivery.RetryDelay(1, 0.0, 0.3), 0.0);
  EXPECT_DOUBLE_EQ(delivery.RetryDelay(1, 1e9, 0.3), 3600.0);
}

class AnalyticsDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AnalyticsOutbox::SetPath(dir.File("analytics.jsonl"));
    for (int i = 0; i < 5; ++i) AnalyticsOutbox::Append(R"({"sdk":"product","n":)" + std::to_string(i) + "}");
  }
  void TearDown() override { AnalyticsOutbox::SetPath({}); }
  engine::DeliveryConfig Config(const TestCollector& c) const {
    engine::DeliveryConfig config;
    config.endpoint = c.Url();
    config.apiKey = kKey;
    config.maxEvents = 2;
    return config;
  }
  TempDir dir;
  engine::ScopedMemoryLog log;
};

TEST_F(AnalyticsDeliveryTest, EachAnswerDecidesWhetherTheBatchStaysGoesOrIsRetried) {
  struct Case {
    const char* status;
    Kind first;
    std::size_t queuedAfterFirst;
  } cases[] = {{"503", Kind::Retry, 5}, {"500", Kind::Retry, 5}, {"408", Kind::Retry, 5}, {"429", Kind::Retry, 5},
               {"400", Kind::Dropped, 3}, {"404", Kind::Dropped, 3}, {"401", Kind::Dropped, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    AnalyticsOutbox::Clear();
    for (int i = 0; i < 5; ++i) AnalyticsOutbox::Append(R"({"n":)" + std::to_string(i) + "}");
    TempDir db;
    TestCollector collector(db.File("c.sqlite3"), {"--fail", "1", "--fail-status", c.status, "--retry-after", "3"});
    engine::AnalyticsDelivery delivery(Config(collector));
    const DeliveryAttempt first = delivery.SendOne();
    EXPECT_EQ(first.kind, c.first);
    EXPECT_EQ(first.status, std::stol(c.status));
    EXPECT_EQ(AnalyticsOutbox::Status().events, c.queuedAfterFirst);
    if (c.first == Kind::Retry) {
      EXPECT_DOUBLE_EQ(first.retryAfter, 3.0);
    }
    while (delivery.SendOne().kind == Kind::Delivered) {
    }
    EXPECT_EQ(AnalyticsOutbox::Status().events, 0u);
    const auto dump = collector.Dump();
    EXPECT_EQ(dump["events"], c.first == Kind::Retry ? 5 : 3);
  }
  EXPECT_EQ(log->CountStartingWith("[warning] analytics delivery: the collector answered 4"), 3) << "one per dropped batch";
}

TEST_F(AnalyticsDeliveryTest, TheKeyGoesInItsHeaderAndBodiesAreGzippedOnceTheCollectorOffersIt) {
  TempDir db;
  TestCollector collector(db.File("c.sqlite3"), {"--api-key", kKey});
  engine::AnalyticsDelivery delivery(Config(collector));
  while (delivery.SendOne().kind == Kind::Delivered) {
  }
  const auto dump = collector.Dump();
  EXPECT_EQ(dump["events"], 5);
  ASSERT_EQ(dump["requests"].size(), 3u);
  EXPECT_EQ(dump["requests"][0]["encoding"], "identity");
  EXPECT_EQ(dump["requests"][2]["encoding"], "gzip");
  for (const auto& r : dump["requests"]) {
    EXPECT_EQ(r["key_ok"], 1);
    EXPECT_EQ(r["key_elsewhere"], 0);
  }
  EXPECT_EQ(dump["connections"], 1) << "one connection kept for every batch";

  // Without the offer bodies stay plain; a wrong key is refused and the batch dropped.
  TempDir db2;
  TestCollector plain(db2.File("c.sqlite3"), {"--api-key", "another", "--no-gzip"});
  for (int i = 0; i < 3; ++i) AnalyticsOutbox::Append("{}");
  engine::AnalyticsDelivery refused(Config(plain));
  EXPECT_EQ(refused.SendOne().status, 401);
  EXPECT_EQ(refused.SendOne().status, 401);
  EXPECT_EQ(plain.Dump()["requests"][1]["encoding"], "identity");
  for (const auto& line : log->Lines()) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
}

TEST_F(AnalyticsDeliveryTest, ABatchTooLargeForTheCollectorIsSentInHalves) {
  // The first batch of four is refused as too large: the same lines go again, two at a time.
  TempDir db;
  TestCollector collector(db.File("c.sqlite3"), {"--fail", "1", "--fail-status", "413"});
  engine::DeliveryConfig config = Config(collector);
  config.maxEvents = 4;
  engine::AnalyticsDelivery delivery(config);
  const DeliveryAttempt first = delivery.SendOne();
  EXPECT_EQ(first.kind, Kind::Delivered);
  EXPECT_EQ(first.events, 2u);
  while (delivery.SendOne().kind == Kind::Delivered) {
  }
  EXPECT_EQ(collector.Dump()["events"], 5);
}

TEST_F(AnalyticsDeliveryTest, TheWorkerSendsWhatIsAppendedAndStopsAtOnceWhileARequestHangs) {
  TempDir db;
  TestCollector collector(db.File("c.sqlite3"));
  {
    engine::AnalyticsDelivery delivery(Config(collector));
    AnalyticsOutbox::SetAppendListener([&] { delivery.Notify(); });
    delivery.Start();
    for (int i = 0; i < 4; ++i) AnalyticsOutbox::Append("{}");
    delivery.Stop(20.0);  // drains: returns as soon as the queue is empty
    AnalyticsOutbox::SetAppendListener({});
  }
  EXPECT_EQ(collector.Dump()["events"], 9);
  EXPECT_EQ(AnalyticsOutbox::Status().events, 0u);
  EXPECT_EQ(ReadFile(dir.File("analytics.jsonl")), "") << "compacted after delivery";

  TempDir db2;
  TestCollector slow(db2.File("c.sqlite3"), {"--delay", "30"});
  for (int i = 0; i < 3; ++i) AnalyticsOutbox::Append("{}");
  engine::AnalyticsDelivery delivery(Config(slow));
  delivery.Start();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (slow.Dump()["requests"].empty() && std::chrono::steady_clock::now() < deadline) {
  }
  const auto before = std::chrono::steady_clock::now();
  delivery.Stop(0.0);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
  EXPECT_EQ(AnalyticsOutbox::Status().events, 3u) << "an unanswered batch stays queued";
}

TEST_F(AnalyticsDeliveryTest, AnHttpsCollectorWhoseCertificateIsNotTrustedGetsNothing) {
  TempDir tls;
  ProgramResult made = RunProgramAt("/usr/bin/openssl",
                                    {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=localhost",
                                     "-keyout", tls.File("key.pem"), "-out", tls.File("cert.pem")});
  ASSERT_EQ(made.status, 0) << made.err;
  TempDir db;
  TestCollector collector(db.File("c.sqlite3"), {"--tls-cert", tls.File("cert.pem"), "--tls-key", tls.File("key.pem")});
  engine::DeliveryConfig config = Config(collector);
  config.endpoint = "https://localhost:" + std::to_string(collector.Port()) + "/events";
  engine::AnalyticsDelivery delivery(config);
  const DeliveryAttempt attempt = delivery.SendOne();
  EXPECT_EQ(attempt.kind, Kind::Retry);
  EXPECT_EQ(attempt.status, 0);
  EXPECT_NE(attempt.problem.find("certificate"), std::string::npos) << attempt.problem;
  EXPECT_EQ(attempt.problem.find(kKey), std::string::npos);
  EXPECT_EQ(AnalyticsOutbox::Status().events, 5u);
  EXPECT_EQ(collector.Dump()["events"], 0);
}

}  // namespace
