/*
 * Turns a running game into a replay script and checks a replay against it. ReplayRecorder appends
 * lines to one text as the session runs: the starting conditions, what the player did, runs of
 * equal frames, and digests. Walker visits the scene in a fixed order and gives each member a key
 * made from names, which StateDigest sorts and hashes into a total. DigestChecker rebuilds the
 * recorded members from the changes in successive digest lines and, when the totals disagree,
 * walks the scene again to name the first difference. For each frame the recorder needs FrameStep,
 * then BeforeFrame, the frame itself, then AfterFrame.
 */
#include "host/replay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/components/input.h"
#include "core/components/ui.h"
#include "core/kernel/reflect.h"
#include "core/kernel/scene.h"
#include "host/world.h"

namespace seeker {

namespace {

// FNV-1a, 32 bits for keys and members, 64 for the whole state.
constexpr std::uint32_t kFnv32 = 2166136261u;
constexpr std::uint64_t kFnv64 = 14695981039346656037ull;

// Takes the hash so far and returns it with more bytes mixed in, so calls chain and their order
// matters. Numbers go in as they lie in memory, which ties a digest to the machine's byte order.
std::uint32_t Mix(std::uint32_t h, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}
std::uint32_t Mix(std::uint32_t h, std::string_view s) { return Mix(h, s.data(), s.size()); }
std::uint32_t MixU32(std::uint32_t h, std::uint32_t v) { return Mix(h, &v, sizeof v); }
std::uint32_t MixFloat(std::uint32_t h, double d) {
  // One bit pattern for every zero, so that -0 and 0 (which compare equal) hash alike.
  if (d == 0) d = 0;
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return Mix(h, &bits, sizeof bits);
}

// The kind goes in first, so that true and the integer 1 hash differently. A kind without a case
// below counts by its index alone.
std::uint32_t HashValue(std::uint32_t h, const Value& v) {
  h = MixU32(h, static_cast<std::uint32_t>(v.data.index()));
  if (auto* b = v.As<bool>()) return MixU32(h, *b ? 1 : 0);
  if (auto* i = v.As<std::int64_t>()) return Mix(h, i, sizeof *i);
  if (auto* d = v.As<double>()) return MixFloat(h, *d);
  if (auto* s = v.As<std::string>()) return Mix(h, *s);
  if (auto* v2 = v.As<Vector2>()) return MixFloat(MixFloat(h, v2->x), v2->y);
  if (auto* v3 = v.As<Vector3>()) return MixFloat(MixFloat(MixFloat(h, v3->x), v3->y), v3->z);
  if (auto* q = v.As<Quaternion>()) return MixFloat(MixFloat(MixFloat(MixFloat(h, q->x), q->y), q->z), q->w);
  // References count by name, not by address: addresses change from run to run, and a replay would
  // then never match.
  if (auto* o = v.As<SceneObject*>()) return *o ? Mix(h, (*o)->Name()) : MixU32(h, 0);
  if (auto* c = v.As<Component*>())
    return *c ? Mix(Mix(h, (*c)->Owner().Name()), (*c)->GetType().Name()) : MixU32(h, 0);
  if (auto* a = v.As<Asset*>()) return *a ? Mix(h, (*a)->Name()) : MixU32(h, 0);
  if (auto* l = v.As<ValueList>()) {
    // The length keeps nested lists apart: [[1], [2]] and [[1, 2]] would otherwise differ only by
    // the kinds mixed in.
    h = MixU32(h, static_cast<std::uint32_t>(l->size()));
    for (const Value& e : *l) h = HashValue(h, e);
    return h;
  }
  if (auto* b = v.As<ClickBindings>()) return MixU32(h, static_cast<std::uint32_t>(b->size()));
  return h;
}

// Walks the scene's members in a fixed order, with a key for each; `visit(key, value, name)`
// gets a name builder only when asked for names.
struct Walker {
  std::vector<DigestEntry>* out = nullptr;  // collecting
  std::uint32_t wanted = 0;                 // naming: the key looked for
  std::string* name = nullptr;              // naming: where the name goes

  // `type` and `what` make the member's name, only when one is asked for.
  void Member(std::uint32_t key, std::uint32_t value, const SceneObject* object, const ComponentType* type,
              std::string_view what) {
    // Collecting takes precedence over naming. When naming, the first match in walk order is kept,
    // which is also the entry Compute keeps when two keys collide.
    if (out) {
      out->push_back({key, value});
    } else if (key == wanted && name && name->empty()) {
      *name = object ? object->Path() : std::string("(time)");
      if (type) *name += ":" + type->Name();
      *name += what;
    }
  }

  // `key` stands for the path from the root: each child's key is mixed from its parent's, so
  // renaming an object changes the keys of everything below it.
  void Object(const SceneObject& object, std::uint32_t key) {
    Member(MixU32(key, 'a'), object.ActiveSelf() ? 1 : 0, &object, nullptr, ".active");
    // All ten numbers share one entry. They are local, so moving a parent changes the parent's
    // entry and leaves its children's alone.
    const Transform& t = object.GetTransform();
    std::uint32_t tv = kFnv32;
    const Vector3 p = t.LocalPosition(), s = t.LocalScale();
    const Quaternion r = t.LocalRotation();
    for (float f : {p.x, p.y, p.z, r.x, r.y, r.z, r.w, s.x, s.y, s.z}) tv = MixFloat(tv, f);
    Member(MixU32(key, 't'), tv, &object, nullptr, ".transform");
    const auto components = object.Components();
    for (std::size_t i = 0; i < components.size(); ++i) {
      const Component& c = *components[i];
      const ComponentType& type = c.GetType();
      // The k-th component of its type on the object: stable when others come and go.
      std::uint32_t k = 0;
      // With components of types A, B, A, the second A gets k = 1; removing B leaves it at 1,
      // where a plain index would have moved from 2 to 1.
      for (std::size_t j = 0; j < i; ++j) k += &components[j]->GetType() == &type ? 1 : 0;
      const std::uint32_t ck = MixU32(Mix(key, type.Name()), k);
      Member(MixU32(ck, 'e'), c.Enabled() ? 1 : 0, &object, &type, ".enabled");
      // A type's table holds its base's fields too.
      for (const FieldInfo& field : type.Fields()) {
        // A field without a getter cannot be read, so it takes no part in the digest.
        if (!field.get) continue;
        const std::uint32_t fk = Mix(ck, field.name);
        // The value is hashed only when collecting; a search for a name needs the key alone.
        if (out)
          out->push_back({fk, HashValue(kFnv32, field.get(c))});
        else if (fk == wanted && name && name->empty())
          *name = object.Path() + ":" + type.Name() + "." + field.name;
      }
    }
    // Children named alike are told apart by their order among those names.
    const auto children = object.Children();
    // Three children named Coin, Wall, Coin get k = 0, 0, 1. If the first Coin goes, the other
    // takes over its key, and the digest shows the change under that key.
    for (std::size_t i = 0; i < children.size(); ++i) {
      std::uint32_t k = 0;
      for (std::size_t j = 0; j < i; ++j) k += children[j]->Name() == children[i]->Name() ? 1 : 0;
      Object(*children[i], MixU32(Mix(key, children[i]->Name()), k));
    }
  }

  // The time comes first under the fixed keys 1 to 4, then the roots in scene order. DigestChecker
  // reports the first difference in this order, so changing it changes which member a failed
  // replay names.
  void World(seeker::World& world) {
    Scene& scene = world.GetScene();
    const Time& time = scene.GetTime();
    Member(1, MixFloat(kFnv32, time.time), nullptr, nullptr, ".time");
    Member(2, MixFloat(kFnv32, time.unscaledTime), nullptr, nullptr, ".unscaledTime");
    Member(3, MixFloat(kFnv32, time.timeScale), nullptr, nullptr, ".timeScale");
    Member(4, MixU32(kFnv32, static_cast<std::uint32_t>(time.frameCount)), nullptr, nullptr, ".frameCount");
    const std::vector<SceneObject*> roots = scene.Roots();
    for (std::size_t i = 0; i < roots.size(); ++i) {
      std::uint32_t k = 0;
      for (std::size_t j = 0; j < i; ++j) k += roots[j]->Name() == roots[i]->Name() ? 1 : 0;
      Object(*roots[i], MixU32(Mix(kFnv32, roots[i]->Name()), k));
    }
  }
};

// Pads with zeros on the left: a digest line uses 16 digits for the total and 8 for a member's key
// or value.
std::string Hex(std::uint64_t v, int digits) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%0*llx", digits, static_cast<unsigned long long>(v));
  return buf;
}

bool ParseHex(std::string_view s, std::uint64_t& v) {
  // Sixteen digits fill 64 bits exactly, so the sum below cannot overflow. Capitals are refused,
  // as Hex writes small letters.
  if (s.empty() || s.size() > 16) return false;
  v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0) return false;
    v = v * 16 + static_cast<std::uint64_t>(d);
  }
  return true;
}

// Floats as the shortest text that reads back as the same float.
std::string FloatText(float f) {
  char buf[32];
  // Nine significant digits are enough for any finite float, so the loop ends with a text that
  // reads back exactly; 0.1f already stops at six digits with "0.1".
  for (int precision = 6; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  return buf;
}

std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

void StateDigest::Compute(World& world) {
  entries_.clear();
  Walker walker;
  walker.out = &entries_;
  walker.World(world);
  // By key, equal keys in walk order: four byte-wide counting passes (a comparison sort of
  // these thousands of members was most of a digest).
  scratch_.resize(entries_.size());
  for (int shift = 0; shift < 32; shift += 8) {
    // Counts are stored one place up, so that after the running sum count[b] is where byte b
    // starts. For bytes 2, 0, 2 that gives 0 for byte 0 and 1 for byte 2.
    std::size_t count[257] = {};
    for (const DigestEntry& e : entries_) ++count[((e.key >> shift) & 0xff) + 1];
    for (int b = 0; b < 256; ++b) count[b + 1] += count[b];
    // Going through the entries in order keeps equal bytes in their earlier order. The sort
    // depends on it: each pass must preserve what the passes over the lower bytes achieved.
    for (const DigestEntry& e : entries_) scratch_[count[(e.key >> shift) & 0xff]++] = e;
    entries_.swap(scratch_);
  }
  // Members whose keys collide keep one entry in each run alike; the total still sees both.
  std::uint64_t h = kFnv64;
  for (const DigestEntry& e : entries_) {
    h = (h ^ e.key) * 1099511628211ull;
    h = (h ^ e.value) * 1099511628211ull;
  }
  // Keeps the first entry of each key, which leaves the list sorted and free of duplicates. The
  // merge in ReplayRecorder::Digest and the binary searches in DigestChecker rely on that.
  entries_.erase(std::unique(entries_.begin(), entries_.end(),
                             [](const DigestEntry& a, const DigestEntry& b) { return a.key == b.key; }),
                 entries_.end());
  total_ = h;
}

// Keys are hashes and cannot be turned back into names, so the scene is walked again until one
// matches. The member must therefore still exist in `world`.
std::string StateDigest::NameOf(World& world, std::uint32_t key) {
  std::string name;
  Walker walker;
  walker.wanted = key;
  walker.name = &name;
  walker.World(world);
  return name;
}

bool ParseDigestLine(std::span<const std::string> words, DigestLine& line, std::string& why) {
  line = {};
  if (words.size() < 2) {
    why = "a digest needs FRAME and TOTAL";
    return false;
  }
  char* end = nullptr;
  line.frame = std::strtoll(words[0].c_str(), &end, 10);
  // `end` must have reached the end of the word, so "12x" is refused; the empty word needs its own
  // test because strtoll stops at its end too.
  if (!end || *end || words[0].empty() || line.frame < 0) {
    why = "FRAME is not a frame number: " + words[0];
    return false;
  }
  if (!ParseHex(words[1], line.total)) {
    why = "TOTAL is not a hexadecimal hash: " + words[1];
    return false;
  }
  for (std::size_t i = 2; i < words.size(); ++i) {
    const std::string& w = words[i];
    // The word counts only directly after the total. Anywhere else it has no '=' and is refused
    // below as a malformed member.
    if (w == "base" && i == 2) {
      line.base = true;
      continue;
    }
    const auto eq = w.find('=');
    std::uint64_t key = 0, value = 0;
    // ParseHex accepts up to 64 bits, so the range test keeps the later cast from silently
    // dropping the upper half of a longer key.
    if (eq == std::string::npos || !ParseHex(std::string_view(w).substr(0, eq), key) || key > UINT32_MAX) {
      why = "not a member KEY=VALUE: " + w;
      return false;
    }
    if (w.substr(eq + 1) == "-") {
      line.removed.push_back(static_cast<std::uint32_t>(key));
    } else if (ParseHex(std::string_view(w).substr(eq + 1), value) && value <= UINT32_MAX) {
      line.changed.push_back({static_cast<std::uint32_t>(key), static_cast<std::uint32_t>(value)});
    } else {
      why = "not a member KEY=VALUE: " + w;
      return false;
    }
  }
  return true;
}

// Each call moves expected_ on by one line, so the lines must come in script order, none skipped
// or repeated, starting with a base line.
std::string DigestChecker::Check(World& world, const DigestLine& line) {
  StateDigest now;
  now.Compute(world);
  const std::string at = "frame " + std::to_string(line.frame) + ": ";
  if (line.base) {
    // A base line carries only a total, so the members to compare with later are taken from this
    // game. That is why a mismatch here cannot name a member.
    expected_.assign(now.Entries().begin(), now.Entries().end());
    if (now.Total() == line.total) return {};
    return at + "the state where the level starts differs from the recording's (another level file, store or seed?)";
  }
  // The recording's members now: the last ones, with this line's changes.
  for (std::uint32_t key : line.removed)
    std::erase_if(expected_, [&](const DigestEntry& e) { return e.key == key; });
  // Inserting at the lower bound keeps expected_ sorted by key, which the searches here and below
  // need.
  for (const DigestEntry& e : line.changed) {
    auto it = std::lower_bound(expected_.begin(), expected_.end(), e.key,
                               [](const DigestEntry& a, std::uint32_t k) { return a.key < k; });
    if (it != expected_.end() && it->key == e.key)
      it->value = e.value;
    else
      expected_.insert(it, e);
  }
  // Tested only after expected_ has been updated, because the following line's changes build on it
  // even when this one agrees.
  if (now.Total() == line.total) return {};
  // The first member, in the scene's order, whose value is not the recording's.
  std::vector<DigestEntry> ordered;
  // The entries in `now` are sorted by hash, which says nothing about the scene, so a second walk
  // lists the members in scene order.
  Walker walker;
  walker.out = &ordered;
  walker.World(world);
  for (const DigestEntry& mine : ordered) {
    auto it = std::lower_bound(expected_.begin(), expected_.end(), mine.key,
                               [](const DigestEntry& a, std::uint32_t k) { return a.key < k; });
    if (it == expected_.end() || it->key != mine.key)
      return at + StateDigest::NameOf(world, mine.key) + " is not in the recording";
    if (it->value != mine.value) return at + StateDigest::NameOf(world, mine.key) + " differs";
  }
  // Each member of this game was found with the right value, so any surplus is on the recording's
  // side. Only its key is known, hence no name.
  if (ordered.size() < expected_.size()) return at + "a member of the recording is missing from the game";
  // Can be reached after a base line that disagreed: expected_ then started from this game's own
  // values, so the members match while the totals do not.
  return at + "the state differs from the recording's";
}

ReplayRecorder::ReplayRecorder() {
  // A minute of play fits without growing the text on a frame.
  text_.reserve(512 * 1024);
}

// Adds the lines in the order the replay needs them: seed, store, clock and devices before the
// level that starts from them. Nothing is cleared, so one recorder makes one script.
void ReplayRecorder::Begin(World& world, const Start& start) {
  text_ += "# A replay of a session in the window: seeker run FILE replays it headless,\n"
           "# seeker run --window FILE in the window. Each digest line checks the game's state.\n"
           "replay\n";
  text_ += "seed " + std::to_string(start.seed) + "\n";
  text_ += "prefs :memory:\n";
  // The value is JSON text already; only the key still needs quoting.
  for (const auto& [key, value] : start.store) text_ += "prefs-set " + JsonString(key) + " " + value + "\n";
  if (!start.clockLocal.empty())
    text_ += "clock \"" + start.clockLocal + "\"" + (start.zone.empty() ? "" : " " + start.zone) + "\n";
  text_ += std::string("gyro ") + (start.gyroscope ? "present" : "absent") + "\n";
  text_ += "camera-permission " + start.cameraPermission + "\n";
  text_ += "level " + start.level + "\n";
  levelName_ = world.LevelName();
  // The state as the level made it, before the window gave it the screen's shape.
  Digest(world, true);
  screenWidth_ = start.screenWidth;
  screenHeight_ = start.screenHeight;
  text_ += "screen " + std::to_string(screenWidth_) + " " + std::to_string(screenHeight_) + "\n";
}

// Writes the frames counted so far as one line, such as "frames 12 0.016667" for twelve equal
// steps. Whatever adds a line during play calls this first, so that the line lands after the
// frames that ran before it.
void ReplayRecorder::Flush() {
  if (pendingFrames_ == 0) return;
  text_ += "frames " + std::to_string(pendingFrames_) + " " + pendingStep_ + "\n";
  pendingFrames_ = 0;
}

void ReplayRecorder::Click(const Button& button) {
  Flush();
  text_ += "click " + button.Owner().Path() + "\n";
}

// Records both the object hit and the point; a tap that hit nothing is written as "none".
void ReplayRecorder::Tap(const SceneObject* hit, Vector2 pointer) {
  Flush();
  text_ += "tap-at " + (hit ? hit->Path() : std::string("none")) + " " + FloatText(pointer.x) + " " +
           FloatText(pointer.y) + "\n";
}

void ReplayRecorder::AdAction(std::string_view command) {
  Flush();
  text_ += std::string(command) + "\n";
}

void ReplayRecorder::GyroTurn(Vector3 axis, float degreesPerSecond) {
  Flush();
  text_ += "gyro-turn [" + FloatText(axis.x) + ", " + FloatText(axis.y) + ", " + FloatText(axis.z) + "] " +
           FloatText(degreesPerSecond) + "\n";
}

void ReplayRecorder::Scripted(std::string_view line) {
  Flush();
  text_ += std::string(line) + "\n";
}

void ReplayRecorder::Note(std::string_view text) {
  Flush();
  text_ += "# " + std::string(text) + "\n";
}

float ReplayRecorder::FrameStep(float unscaledDeltaTime) {
  // Microseconds are finer than any frame clock; the text of the step is the step.
  char buf[32];
  // 0.0166667 becomes "0.016667", 0.02 becomes "0.020000" and is trimmed to "0.02", and 1 ends as
  // "1" once its bare point is dropped.
  std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(unscaledDeltaTime));
  std::string_view text = buf;
  while (text.size() > 1 && text.back() == '0') text.remove_suffix(1);
  if (text.back() == '.') text.remove_suffix(1);
  // Read back from the trimmed text, so the live frame runs on the very number the script holds.
  const float step = std::strtof(std::string(text).c_str(), nullptr);
  // Must come before the assignment below: Flush writes pendingStep_, which still belongs to the
  // frames already counted.
  if (pendingFrames_ > 0 && pendingStep_ != text) Flush();
  pendingStep_.assign(text);
  return step;
}

void ReplayRecorder::BeforeFrame(World& world) {
  const MoveInput& input = world.Input();
  // Exactly: the vectors' own == forgives differences a replay must not.
  const auto same = [](Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; };
  if (!same(input.move, move_) || !same(input.look, look_)) {
    Flush();
    move_ = input.move;
    look_ = input.look;
    text_ += "input " + FloatText(move_.x) + " " + FloatText(move_.y) + " " + FloatText(look_.x) + " " +
             FloatText(look_.y) + "\n";
  }
  const DeviceState& device = world.Device();
  if (device.screenWidth != screenWidth_ || device.screenHeight != screenHeight_) {
    Flush();
    screenWidth_ = device.screenWidth;
    screenHeight_ = device.screenHeight;
    text_ += "screen " + std::to_string(screenWidth_) + " " + std::to_string(screenHeight_) + "\n";
  }
  // Counted last, so that a changed input or screen line stands before the run of frames this one
  // belongs to.
  ++pendingFrames_;
}

void ReplayRecorder::AfterFrame(World& world) {
  ++frames_;
  // The look input is a drag of one frame: the world let go of it.
  look_ = world.Input().look;
  // Tested first, so a frame that starts a level gets a base digest even when a periodic one is
  // due: the changes from the old level's members would be of no use.
  if (world.LevelName() != levelName_) {
    levelName_ = world.LevelName();
    Digest(world, true);
  } else if (frames_ % kDigestEvery == 0 || world.Loads().IsLoadingLevel()) {
    // While a level loads, every frame: the state a new level starts from cannot name what
    // differs, the frames before it can.
    Digest(world, false);
  }
}

void ReplayRecorder::Digest(World& world, bool base) {
  // The frames leading up to this state must stand before its digest line in the script.
  Flush();
  now_.Compute(world);
  text_ += "digest " + std::to_string(frames_) + " " + Hex(now_.Total(), 16);
  if (base || !haveLast_) {
    text_ += " base";
  } else {
    const auto a = last_.Entries();
    const auto b = now_.Entries();
    std::size_t i = 0, j = 0;
    // Merges two lists sorted by key. From {1: 5, 3: 7} to {3: 8, 4: 9} it writes 00000001=-,
    // 00000003=00000008 and 00000004=00000009; equal members write nothing.
    while (i < a.size() || j < b.size()) {
      // The end of `b` is tested first, so b[j] is not read past it; the loop condition then
      // guarantees that a[i] exists.
      if (j == b.size() || (i < a.size() && a[i].key < b[j].key)) {
        text_ += " " + Hex(a[i].key, 8) + "=-";
        ++i;
      } else if (i == a.size() || b[j].key < a[i].key) {
        text_ += " " + Hex(b[j].key, 8) + "=" + Hex(b[j].value, 8);
        ++j;
      } else {
        if (a[i].value != b[j].value) text_ += " " + Hex(b[j].key, 8) + "=" + Hex(b[j].value, 8);
        ++i;
        ++j;
      }
    }
  }
  text_ += "\n";
  // Swapping keeps both sets of buffers for reuse; the older state left in now_ is overwritten by
  // the next Compute.
  std::swap(last_, now_);
  haveLast_ = true;
}

std::string ReplayRecorder::Finish(World& world) {
  // On a multiple of kDigestEvery with nothing pending, AfterFrame (or Begin, at frame 0) has
  // already written a digest of this frame.
  if (frames_ % kDigestEvery != 0 || pendingFrames_ > 0) Digest(world, false);
  Flush();
  return text_;
}

}  // namespace seeker
