#include "PluginProcessor.h"

#include <gtest/gtest.h>

#include <thread>

// Host automation reaches the parameter listener on the audio thread. Posting the reload from there
// would take the message queue's lock, so off the message thread a change only raises a flag that
// the message thread picks up.
TEST (ReloadRequest, ChangesOffTheMessageThreadPostNothingAndStillReload)
{
    TolvaneProcessor p;
    ASSERT_FALSE (p.isUpdatePending());

    std::thread automation ([&p]
    {
        auto* tail = p.apvts.getParameter ("tailType");
        tail->setValueNotifyingHost (tail->convertTo0to1 (17.0f));
    });
    automation.join();

    EXPECT_TRUE (p.tailDirty.load());
    EXPECT_FALSE (p.isUpdatePending()) << "a message was posted from the automation thread";

    // The message thread hands the request on within a few timer ticks and the reload consumes it.
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 10000.0;
    while (p.tailDirty.load() && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_FALSE (p.tailDirty.load());
}

TEST (ReloadRequest, ChangesOnTheMessageThreadPostAtOnce)
{
    TolvaneProcessor p;
    auto* size = p.apvts.getParameter ("size");
    size->setValueNotifyingHost (0.25f);
    EXPECT_TRUE (p.isUpdatePending());
    p.handleUpdateNowIfNeeded();
    EXPECT_FALSE (p.irDirty.load());
}
