// Scenario commands for advertising: the facade's operations as the game calls
// them, the test-mode ad service's scripting, recording reward handlers, and
// the state of both. Ad unit identifiers and the service key are never printed.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ads/ads_manager.h"
#include "app/lib/scenario.h"
#include "core/kernel/callback.h"
#include "core/services/mediation_client.h"
#include "host/test_mediation_service.h"

namespace seeker {

namespace {

// ------------------------------------------------------------------ words

struct KindName {
  // The word scripts write for a format and the word printed back for it, so output can be pasted
  // into a script line.
  std::string_view name;
  MediationAdFormat format;
};
// The one list of formats, read in both directions by KindOf and ParseKind. It is also what
// ad-latency and ad-fill walk when a line names no kind, so a format left out here is skipped by
// those too.
constexpr KindName kKinds[] = {{"banner", MediationAdFormat::Banner},
                               {"interstitial", MediationAdFormat::Interstitial},
                               {"rewarded", MediationAdFormat::Rewarded}};

std::string_view KindOf(MediationAdFormat format) {
  for (const KindName& k : kKinds)
    if (k.format == format) return k.name;
  // Reached only for a format with no row in kKinds.
  return "?";
}

MediationAdFormat ParseKind(ScenarioContext& ctx, std::string_view arg) {
  // ParseText takes off the quotes, so a bare banner and a quoted "banner" both match the table.
  const std::string word = ctx.ParseText(arg);
  for (const KindName& k : kKinds)
    if (k.name == word) return k.format;
  throw ScenarioError("expected banner, interstitial or rewarded, got " + word);
}

// Full-screen kinds only: a banner is never shown over the game.
MediationAdFormat ParseFullScreenKind(ScenarioContext& ctx, std::string_view arg) {
  // ParseKind runs first, so an unknown word gets the message listing all three kinds and only a
  // real banner gets the narrower one.
  const MediationAdFormat format = ParseKind(ctx, arg);
  if (format == MediationAdFormat::Banner) throw ScenarioError("expected interstitial or rewarded, got banner");
  return format;
}

// Finds a code by trying each enumerator's printed name, so there is no second table to keep in
// step. This relies on the enumerators running without gaps from 0 to InternalError as the last;
// one added after InternalError would not be accepted here.
MediationErrorCode ParseCode(ScenarioContext& ctx, std::string_view arg) {
  const std::string word = ctx.ParseText(arg);
  std::string names;
  for (int i = 0; i <= static_cast<int>(MediationErrorCode::InternalError); ++i) {
    const auto code = static_cast<MediationErrorCode>(i);
    if (MediationErrorCodeName(code) == word) return code;
    // The names tried so far are gathered in the same pass. If the loop ends without a match the
    // list is complete and goes into the error, with a comma before each name but the first.
    names += (names.empty() ? "" : ", ") + std::string(MediationErrorCodeName(code));
  }
  throw ScenarioError("\"" + word + "\" is not an error code (" + names + ")");
}

// Maps a two-word choice to a bool: true for `yes`, false for `no`. Any other word throws, so a
// misspelling never counts as the second choice.
bool ParseChoice(ScenarioContext& ctx, std::string_view arg, std::string_view yes, std::string_view no) {
  const std::string word = ctx.ParseText(arg);
  if (word == yes) return true;
  if (word == no) return false;
  throw ScenarioError("expected " + std::string(yes) + " or " + std::string(no) + ", got " + word);
}

std::string_view StateName(TestAdLoadState state) {
  switch (state) {
    case TestAdLoadState::Empty: return "Empty";
    case TestAdLoadState::Loading: return "Loading";
    case TestAdLoadState::Ready: return "Ready";
  }
  // Only a value outside the enumerators gets here. With no default label in the switch, a
  // compiler can warn when a new state has no case.
  return "Empty";
}

std::string_view PositionName(MediationBannerPosition position) {
  switch (position) {
    case MediationBannerPosition::TopLeft: return "TopLeft";
    case MediationBannerPosition::TopCenter: return "TopCenter";
    case MediationBannerPosition::TopRight: return "TopRight";
    case MediationBannerPosition::Centered: return "Centered";
    case MediationBannerPosition::BottomLeft: return "BottomLeft";
    case MediationBannerPosition::BottomCenter: return "BottomCenter";
    case MediationBannerPosition::BottomRight: return "BottomRight";
  }
  return "BottomCenter";
}

// GetWorld creates the world on first use, so the first command to ask for the service also brings
// the world up.
TestMediationService& Service(ScenarioContext& ctx) { return ctx.GetWorld().AdService(); }

// Service seconds are summed in double from float steps; they print as the 32-bit seconds they stand for.
Value Seconds(double seconds) { return Value(static_cast<float>(seconds)); }

Value Text(std::string_view s) { return Value(std::string(s)); }

// ------------------------------------------------------- recording handlers

// How often each named handler ran, for the whole run (a `reload` keeps the counts
// but, as a restart does, empties the facade's events).
struct AdHandlerRuns {
  // Each count is held by a shared_ptr because the callbacks made in Handler share it, and its
  // address serves as the handler's identity. The transparent comparator allows lookup by
  // string_view.
  std::map<std::string, std::shared_ptr<int>, std::less<>> runs;
};

// Found through the world's host, so that every run, and every world, starts with none.
// Runs are one at a time, so only the current world's records are kept.
AdHandlerRuns& Runs(ScenarioContext& ctx) {
  // Owns the record; the host is handed a bare pointer to it. Making a record for a new host
  // destroys the previous one, so no reference returned for an earlier host may be kept past that
  // point.
  static std::unique_ptr<AdHandlerRuns> current;
  Host& host = ctx.GetWorld().GetHost();
  // A host that already has a record returns it, so all handlers named within one host land in the
  // same map.
  if (AdHandlerRuns* runs = host.Find<AdHandlerRuns>()) return *runs;
  current = std::make_unique<AdHandlerRuns>();
  host.Provide<AdHandlerRuns>(current.get());
  return *current;
}

// Equal to every other handler of the same name, so events can count and take it out.
Callback Handler(ScenarioContext& ctx, std::string_view arg) {
  const std::string name = ctx.ParseText(arg);
  auto& runs = Runs(ctx).runs;
  auto it = runs.find(name);
  // The first mention of a name creates its count at 0, and later mentions reuse it. A handler
  // that is subscribed but has not run therefore satisfies `expect-reward NAME 0`.
  if (it == runs.end()) it = runs.emplace(name, std::make_shared<int>(0)).first;
  std::shared_ptr<int> count = it->second;
  // The lambda holds the shared_ptr by value, so the count stays alive as long as the callback
  // does, even if the map is gone. The raw pointer is the identity: two callbacks for "a" pass the
  // same address, while "a" and "b" pass different ones.
  return Callback::FromFunction([count] { ++*count; }, count.get());
}

// --------------------------------------------------------------- the service

void RegisterServiceCommands() {
  // Handlers index args without checking the size where the usage text makes the word required,
  // since lines are checked against that text before anything runs. Changing a usage string
  // therefore means changing the handler's indexing with it.
  RegisterScenarioCommand("ad-load-complete", "KIND", [](ScenarioContext& ctx, ScenarioArgs args) {
    Service(ctx).CompleteNextLoad(ParseKind(ctx, args[0]));
  });

  RegisterScenarioCommand("ad-load-fail", "KIND CODE", [](ScenarioContext& ctx, ScenarioArgs args) {
    // C++ does not fix which of the two arguments is parsed first, so when both are bad either one
    // may be the one reported.
    Service(ctx).FailNextLoad(ParseKind(ctx, args[0]), ParseCode(ctx, args[1]));
  });

  RegisterScenarioCommand("ad-display-fail", "KIND [CODE]", [](ScenarioContext& ctx, ScenarioArgs args) {
    const MediationAdFormat format = ParseFullScreenKind(ctx, args[0]);
    // Without a CODE the failure is reported as DisplayFailed.
    Service(ctx).FailNextDisplay(format, args.size() > 1 ? ParseCode(ctx, args[1]) : MediationErrorCode::DisplayFailed);
  });

  RegisterScenarioCommand("ad-latency", "SECONDS [KIND]", [](ScenarioContext& ctx, ScenarioArgs args) {
    const double seconds = ctx.ParseNumber(args[0]);
    // Written as a negation so that NaN, for which every comparison is false, is refused along
    // with negative numbers. Zero passes.
    if (!(seconds >= 0)) throw ScenarioError("SECONDS must be >= 0, got " + args[0]);
    if (args.size() > 1) {
      Service(ctx).SetLoadLatency(ParseKind(ctx, args[1]), static_cast<float>(seconds));
      return;
    }
    // With no KIND the latency applies to all three formats, the banner included.
    for (const KindName& k : kKinds) Service(ctx).SetLoadLatency(k.format, static_cast<float>(seconds));
  });

  RegisterScenarioCommand("ad-fill", "true|false [KIND] [CODE]", [](ScenarioContext& ctx, ScenarioArgs args) {
    const bool fills = ParseChoice(ctx, args[0], "true", "false");
    // The words are positional: CODE can only be given after KIND, and a code in second place is
    // read as a kind and fails. NoFill is the default, and it is passed along even when `fills` is
    // true.
    const MediationErrorCode code = args.size() > 2 ? ParseCode(ctx, args[2]) : MediationErrorCode::NoFill;
    if (args.size() > 1) {
      Service(ctx).SetFill(ParseKind(ctx, args[1]), fills, code);
      return;
    }
    for (const KindName& k : kKinds) Service(ctx).SetFill(k.format, fills, code);
  });

  // What the viewer does with the ad on screen; with nothing of that kind shown the line is bad.
  auto viewer = [](std::string name, bool (TestMediationService::*act)(), std::string_view needs) {
    // The handler runs long after this function has returned, so `act` and `needs` are captured by
    // value. `needs` is only a view, which works because the callers below pass string literals; a
    // temporary string would leave it dangling.
    RegisterScenarioCommand(std::move(name), "", [act, needs](ScenarioContext& ctx, ScenarioArgs) {
      // The service method returns false when there was nothing to act on, which stops the run
      // instead of letting the line pass unnoticed.
      if (!(Service(ctx).*act)()) throw ScenarioError("no " + std::string(needs) + " is shown");
    });
  };
  viewer("ad-watch", &TestMediationService::WatchRewardedToEnd, "rewarded video");
  viewer("ad-close", &TestMediationService::CloseRewardedEarly, "rewarded video");
  viewer("ad-click", &TestMediationService::ClickRewarded, "rewarded video");
  viewer("ad-hide", &TestMediationService::HideShownInterstitial, "interstitial");

  RegisterScenarioCommand("ad-refresh-banner", "", [](ScenarioContext& ctx, ScenarioArgs) {
    if (!Service(ctx).RefreshBanner()) throw ScenarioError("no banner was created");
  });
}

// ---------------------------------------------------------------- the facade

void RegisterFacadeCommands() {
  // The facade is called directly and the context is not used, so these lines do not themselves
  // ask for a world.
  RegisterScenarioCommand("ads-show-banner", "", [](ScenarioContext&, ScenarioArgs) { AdsManager::ShowBanner(); });
  RegisterScenarioCommand("ads-hide-banner", "", [](ScenarioContext&, ScenarioArgs) { AdsManager::HideBanner(); });

  RegisterScenarioCommand("ads-show-interstitial", "[instant] [NAME]", [](ScenarioContext& ctx, ScenarioArgs args) {
    // Compares the raw word, quotes included. A bare `instant` is the flag, while a quoted
    // "instant" is taken as a handler name.
    const bool instant = !args.empty() && args[0] == "instant";
    // Dropping the flag leaves the name, if there is one, at args[0]. For `instant win` the rest
    // of the handler sees just `win`.
    if (instant) args = args.subspan(1);
    // The usage text allows two optional words of any kind, so `a b` gets past the earlier check
    // and has to be refused here.
    if (args.size() > 1) throw ScenarioError("usage: ads-show-interstitial [instant] [NAME]");
    // With no NAME an empty Callback is passed, and no count is created.
    AdsManager::ShowInterstitial(instant, args.empty() ? Callback() : Handler(ctx, args[0]));
  });

  RegisterScenarioCommand("ads-show-rewarded", "[NAME]", [](ScenarioContext& ctx, ScenarioArgs args) {
    if (args.empty()) {
      AdsManager::ShowRewarded();
    } else {
      AdsManager::ShowRewarded(Handler(ctx, args[0]));
    }
  });

  RegisterScenarioCommand("ads-disable", "", [](ScenarioContext&, ScenarioArgs) { AdsManager::DisableAds(); });
  RegisterScenarioCommand("ads-restart-timer", "",
                          [](ScenarioContext&, ScenarioArgs) { AdsManager::RestartInterstitialTimer(); });

  RegisterScenarioCommand("ads-rewarded-available", "", [](ScenarioContext& ctx, ScenarioArgs) {
    ctx.Print({{"ads-rewarded-available", Value(AdsManager::IsRewardedAvailable())}});
  });

  RegisterScenarioCommand("ad-subscribe-reward", "NAME", [](ScenarioContext& ctx, ScenarioArgs args) {
    // The handler shares its count with every other use of NAME, whether in the lock event or in a
    // show command, so expect-reward sees their sum.
    AdsManager::OnRewardedVideoShown.Subscribe(Handler(ctx, args[0]));
  });

  RegisterScenarioCommand("ad-subscribe-lock", "NAME", [](ScenarioContext& ctx, ScenarioArgs args) {
    AdsManager::OnRewardedVideoShown_Lock.Subscribe(Handler(ctx, args[0]));
  });
}

// ---------------------------------------------------------- state and checks

void RegisterStateCommands() {
  RegisterScenarioCommand("ads", "", [](ScenarioContext& ctx, ScenarioArgs) {
    // Taking the service first makes sure the world exists before the facade is asked for its
    // state below.
    const TestMediationService& service = Service(ctx);
    // The command prints six objects, in this order: facade, service, banner, interstitial,
    // rewarded, and the ad on screen.
    ctx.Print({{"ads", Text("facade")},
               {"canShowInterstitial", Value(AdsManager::CanShowInterstitial())},
               {"rewardHandlers", Value(static_cast<int>(AdsManager::OnRewardedVideoShown.Count()))},
               {"lockHandlers", Value(static_cast<int>(AdsManager::OnRewardedVideoShown_Lock.Count()))}});
    ctx.Print({{"ads", Text("service")},
               {"started", Value(service.IsStarted())},
               {"time", Seconds(service.Now())},
               {"pendingEvents", Value(static_cast<int>(service.PendingEvents()))}});
    const TestBannerState& banner = service.Banner();
    ctx.Print({{"ad", Text("banner")},
               {"created", Value(banner.created)},
               {"state", Text(StateName(service.LoadStateOf(MediationAdFormat::Banner)))},
               {"visible", Value(banner.visible)},
               {"position", Text(PositionName(banner.position))},
               {"loads", Value(service.LoadRequests(MediationAdFormat::Banner))},
               {"shows", Value(service.BannerShowRequests())},
               {"hides", Value(service.BannerHideRequests())}});
    // The full-screen formats have no visibility or position of their own; whether one is on
    // screen is told by the last object.
    for (MediationAdFormat format : {MediationAdFormat::Interstitial, MediationAdFormat::Rewarded})
      ctx.Print({{"ad", Text(KindOf(format))},
                 {"state", Text(StateName(service.LoadStateOf(format)))},
                 {"loads", Value(service.LoadRequests(format))}});
    // Tests whether an ad is shown at all; `shown` may be dereferenced only in this branch.
    if (const auto& shown = service.Shown()) {
      ctx.Print({{"shown", Text(KindOf(shown->format))}, {"since", Seconds(shown->since)}});
    } else {
      ctx.Print({{"shown", Text("none")}});
    }
  });

  RegisterScenarioCommand("expect-ad-shown", "KIND|none", [](ScenarioContext& ctx, ScenarioArgs args) {
    const std::string want = ctx.ParseText(args[0]);
    // Checked by hand because `none` is not a kind and a banner never counts as shown, so
    // ParseKind would accept the wrong set of words.
    if (want != "interstitial" && want != "rewarded" && want != "none")
      throw ScenarioError("expected interstitial, rewarded or none, got " + want);
    const auto& shown = Service(ctx).Shown();
    const std::string found = shown ? std::string(KindOf(shown->format)) : "none";
    ctx.Expect(found == want, "ad shown", Value(want), Value(found));
  });

  RegisterScenarioCommand("expect-ad-ready", "KIND true|false", [](ScenarioContext& ctx, ScenarioArgs args) {
    const MediationAdFormat format = ParseKind(ctx, args[0]);
    const bool want = ParseChoice(ctx, args[1], "true", "false");
    const TestAdLoadState state = Service(ctx).LoadStateOf(format);
    // Empty and Loading both count as not ready, so `expect-ad-ready rewarded false` holds for
    // either. When it misses because the ad is Ready, the value printed is "Ready".
    const bool ready = state == TestAdLoadState::Ready;
    // A miss names the state it found: Empty or Loading.
    ctx.Expect(ready == want, "ad ready " + std::string(KindOf(format)), Value(want),
               ready == want ? Value(ready) : Text(StateName(state)));
  });

  RegisterScenarioCommand("expect-ad-requests", "KIND N", [](ScenarioContext& ctx, ScenarioArgs args) {
    const MediationAdFormat format = ParseKind(ctx, args[0]);
    // The range refuses negative counts and keeps the number well within a 32-bit int, which the
    // counts are compared with.
    const Value want(ctx.ParseInt(args[1], 0, 1'000'000'000));
    const Value found(Service(ctx).LoadRequests(format));
    ctx.Expect(ScenarioValuesMatch(want, found), "ad load requests " + std::string(KindOf(format)), want, found);
  });

  RegisterScenarioCommand("expect-banner", "visible|hidden", [](ScenarioContext& ctx, ScenarioArgs args) {
    const bool want = ParseChoice(ctx, args[0], "visible", "hidden");
    const bool visible = Service(ctx).Banner().visible;
    // Both sides are turned back into the script's own words, so a miss reads hidden against
    // visible and not false against true.
    ctx.Expect(visible == want, "banner", Text(want ? "visible" : "hidden"), Text(visible ? "visible" : "hidden"));
  });

  RegisterScenarioCommand("expect-ad-gate", "open|closed", [](ScenarioContext& ctx, ScenarioArgs args) {
    const bool want = ParseChoice(ctx, args[0], "open", "closed");
    // The same question the `ads` command prints as canShowInterstitial, asked of the facade and
    // not of the service.
    const bool open = AdsManager::CanShowInterstitial();
    ctx.Expect(open == want, "interstitial gate", Text(want ? "open" : "closed"), Text(open ? "open" : "closed"));
  });

  RegisterScenarioCommand("expect-ad-handlers", "reward|lock N", [](ScenarioContext& ctx, ScenarioArgs args) {
    const bool reward = ParseChoice(ctx, args[0], "reward", "lock");
    const Value want(ctx.ParseInt(args[1], 0, 1'000'000'000));
    // The casts give both arms the same type, so the reference binds to the event itself and no
    // copy is made.
    const Event& event = reward ? static_cast<const Event&>(AdsManager::OnRewardedVideoShown)
                                : static_cast<const Event&>(AdsManager::OnRewardedVideoShown_Lock);
    // Counts the handlers subscribed at this moment, not how often they ran; expect-reward checks
    // the runs.
    const Value found(static_cast<int>(event.Count()));
    ctx.Expect(ScenarioValuesMatch(want, found),
               reward ? "OnRewardedVideoShown handlers" : "OnRewardedVideoShown_Lock handlers", want, found);
  });

  RegisterScenarioCommand("expect-reward", "NAME COUNT", [](ScenarioContext& ctx, ScenarioArgs args) {
    const std::string name = ctx.ParseText(args[0]);
    const Value want(ctx.ParseInt(args[1], 0, 1'000'000'000));
    // Looks the name up without going through Handler, which would create it. Otherwise a
    // misspelled name would get a fresh count of 0 and pass an expectation of 0.
    const auto& runs = Runs(ctx).runs;
    auto it = runs.find(name);
    if (it == runs.end())
      throw ScenarioError("no handler \"" + name +
                          "\": make one with ad-subscribe-reward, ad-subscribe-lock, ads-show-rewarded or "
                          "ads-show-interstitial");
    const Value found(*it->second);
    // The count is a running total that no command here resets. After two runs have been checked,
    // one more run has to be expected as 3, not 1.
    ctx.Expect(ScenarioValuesMatch(want, found), "handler " + name + " runs", want, found);
  });

}

}  // namespace

// Must run once only, since registering a taken name throws std::logic_error. The order of the
// calls is the order in which ScenarioCommands lists these commands.
void RegisterAdsScenarioCommands() {
  RegisterServiceCommands();
  RegisterFacadeCommands();
  RegisterStateCommands();
}

}  // namespace seeker
