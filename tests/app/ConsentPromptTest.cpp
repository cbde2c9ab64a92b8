// The first-start question: the player's answer is stored, delivery starts only on yes, and the
// panel goes away; headless runs never ask.
#include "app/ConsentPrompt.h"

#include <gtest/gtest.h>

#include "app/AnalyticsUplink.h"
#include "core/PrefsFixture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/services/AnalyticsOutbox.h"
#include "support/Collector.h"
#include "support/RunProgram.h"
#include "ui/RecordingPainter.h"

namespace {

class ConsentPromptTest : public PrefsFixture {
 protected:
  void SetUp() override {
    PrefsFixture::SetUp();
    // The outbox path is state of the whole process, so it is pointed at a file in this test's own
    // folder.
    engine::AnalyticsOutbox::SetPath(dir.File("analytics.jsonl"));
  }
  void TearDown() override {
    // The stamp and path would outlive the fixture, and the path names a file in a folder about to
    // be removed, so both are cleared for the tests that follow.
    engine::AnalyticsOutbox::SetStamp({}, {});
    engine::AnalyticsOutbox::SetPath({});
    PrefsFixture::TearDown();
  }
  TempDir dir;
};

TEST_F(ConsentPromptTest, TheAnswerIsStoredAndOnlyYesStartsDelivery) {
  for (const std::string answer : {"No, thanks", "Yes, share"}) {
    SCOPED_TRACE(answer);
    // Both answers are tried in one test, so the stored answer and the queued events of the first
    // round must go before the second.
    Store().DeleteAll();
    engine::AnalyticsOutbox::Clear();
    TempDir db;
    TestCollector collector(db.File("c.sqlite3"));
    Store().SetString(AnalyticsSettings::kEndpointKey, collector.Url());
    // Same store and same endpoint as the uplink below; only the second argument differs, so it
    // alone decides that no question is asked.
    AnalyticsUplink headless;
    headless.Begin(Store(), true);
    EXPECT_FALSE(headless.WantsConsent());

    AnalyticsUplink uplink;
    uplink.Begin(Store(), false);
    ASSERT_TRUE(uplink.WantsConsent());
    engine::Scene scene("prompt");
    ConsentPrompt* prompt = AddConsentPrompt(scene, uplink.Endpoint(), [&](bool yes) { uplink.Answer(yes); });
    RecordingPainter painter;
    prompt->OnHud(painter);
    EXPECT_NE(std::find(painter.Texts().begin(), painter.Texts().end(),
                        "Play time, tutorial steps and tiles opened would be sent to 127.0.0.1:" +
                            std::to_string(collector.Port()) + ","),
              painter.Texts().end());
    // The first drawing pass recorded where the buttons are. A pointer release at the centre of
    // the wanted one is then seen by the second pass, which acts as the click.
    for (const PaintCall& b : painter.Of(PaintCall::Kind::Button))
      if (b.text == answer) painter.release = b.Centre();
    ASSERT_TRUE(painter.release);
    prompt->OnHud(painter);

    const bool yes = answer == "Yes, share";
    // The default of -1 tells a stored no, which is 0, from an answer that was never stored.
    EXPECT_EQ(Store().GetInt(AnalyticsSettings::kConsentKey, -1), yes ? 1 : 0);
    EXPECT_FALSE(prompt->Object().ActiveSelf());
    EXPECT_FALSE(uplink.WantsConsent());
    EXPECT_EQ(uplink.Delivering(), yes);
    // Queued after the answer and flushed by End: a yes must bring one event over one connection,
    // while a no must not even connect.
    engine::AnalyticsOutbox::Append(R"({"name":"timer"})");
    uplink.End(10.0);
    EXPECT_EQ(collector.Dump()["events"], yes ? 1 : 0);
    EXPECT_EQ(collector.Dump()["connections"], yes ? 1 : 0);
  }
}

}  // namespace
