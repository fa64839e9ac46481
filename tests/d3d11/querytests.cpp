// Queries: what each kind holds, when its result is ready, and what an
// occlusion query counts.

#include <chrono>
#include <cstring>
#include <ostream>
#include <vector>

#include "d3d11fixture.h"
#include "d3d11implementation.h"

namespace {

// Two clockwise triangles covering rect, at depth z.
std::vector<ColorVertex> Quad(NdcRect rect, Color color, float z = 0.5f) {
  // Seen on screen, with y pointing up, each triangle runs clockwise: bottom left, top left, top
  // right, then bottom left, top right, bottom right. The two share a diagonal, and the rasterizer
  // gives a pixel centre on a shared edge to one triangle alone, so the sample counts below are
  // not doubled along it.
  return {
      {rect.left, rect.bottom, z, color}, {rect.left, rect.top, z, color},
      {rect.right, rect.top, z, color},   {rect.left, rect.bottom, z, color},
      {rect.right, rect.top, z, color},   {rect.right, rect.bottom, z, color},
  };
}

// Results arrive some time after the commands that make them, so the tests issue a query, then
// read it through Wait or Samples. A direct GetData is kept for checking a single answer.
class QueryTest : public D3D11Test {
protected:
  // A failed creation is recorded without ending the test, so callers assert that the query is
  // there before they hand it to the context.
  void Make(D3D11_QUERY kind, ComRef<ID3D11Query>& query) {
    D3D11_QUERY_DESC desc = {kind, 0};
    EXPECT_TRUE(Succeeded(device->CreateQuery(&desc, query.Put())));
  }

  // Asks until the result is there, as a program that must have it does.
  HRESULT Wait(ID3D11Asynchronous* query, void* data, UINT size, UINT flags = 0) {
    // A steady clock, so a change of the system time can neither cut the wait short nor stretch
    // it. The limit turns a result that never comes into a failed test instead of a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    HRESULT hr = S_FALSE;
    // The query is asked before the clock is read, so there is at least one ask. An error ends the
    // loop as S_OK does; running out of time returns S_FALSE, which fails the callers' check for
    // S_OK. With D3D11_ASYNC_GETDATA_DONOTFLUSH in flags the caller must have flushed already, as
    // the asking sends nothing.
    while ((hr = context->GetData(query, data, size, flags)) == S_FALSE &&
           std::chrono::steady_clock::now() < until) {
    }
    return hr;
  }

  UINT64 Samples(ID3D11Query* query) {
    // All ones rather than zero, so that a call that succeeds without writing cannot pass for a
    // count of no samples.
    UINT64 samples = ~0ull;
    EXPECT_EQ(S_OK, Wait(query, &samples, sizeof(samples)));
    return samples;
  }
};

// The predicate flag marks a kind that CreatePredicate accepts and whose query also answers for
// ID3D11Predicate.
struct KindCase {
  const char* name;
  D3D11_QUERY kind;
  UINT dataSize;
  bool predicate;
};

// GoogleTest finds this overload by the argument's type and prints the name in its messages, where
// it would otherwise dump the struct's bytes.
void PrintTo(const KindCase& c, std::ostream* out) {
  *out << c.name;
}

class QueryKind : public QueryTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(QueryKind, KeepsItsDescriptionAndDataSize) {
  const KindCase& c = GetParam();
  D3D11_QUERY_DESC desc = {c.kind, 0};
  ComRef<ID3D11Query> query;
  ASSERT_TRUE(Succeeded(device->CreateQuery(&desc, query.Put())));
  // Filled with a kind and a flag value that no case uses, so a GetDesc that writes nothing fails
  // both checks.
  D3D11_QUERY_DESC got = {D3D11_QUERY_SO_STATISTICS, 7};
  query->GetDesc(&got);
  EXPECT_EQ(c.kind, got.Query);
  EXPECT_EQ(0u, got.MiscFlags);
  const UINT size = query->GetDataSize();
  // The size goes unchecked only for a predicate on an implementation that keeps the count in it;
  // the other kinds are checked everywhere.
  if (!(c.predicate && WineD3D11PredicateHoldsTheCount())) {
    EXPECT_EQ(c.dataSize, size);
  }

  ComRef<ID3D11Asynchronous> async;
  EXPECT_EQ(S_OK, query->QueryInterface(__uuidof(ID3D11Asynchronous),
                                        reinterpret_cast<void**>(async.Put())));
  ComRef<ID3D11Predicate> predicate;
  // This query came from CreateQuery, not CreatePredicate: the interface depends on the kind in
  // the description, not on the call that made the object.
  EXPECT_EQ(
      c.predicate ? S_OK : E_NOINTERFACE,
      query->QueryInterface(__uuidof(ID3D11Predicate), reinterpret_cast<void**>(predicate.Put())));
  // Only predicates come from CreatePredicate.
  ComRef<ID3D11Predicate> made;
  EXPECT_EQ(c.predicate ? S_OK : E_INVALIDARG, device->CreatePredicate(&desc, made.Put()));
  EXPECT_EQ(c.predicate, made.Get() != nullptr);
}

// The last argument names each test after its case, as in
// D3D11/QueryKind.KeepsItsDescriptionAndDataSize/Event. GoogleTest needs these names to be unique
// within the suite and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    D3D11, QueryKind,
    ::testing::Values(KindCase{"Event", D3D11_QUERY_EVENT, sizeof(BOOL), false},
                      KindCase{"Occlusion", D3D11_QUERY_OCCLUSION, sizeof(UINT64), false},
                      KindCase{"Timestamp", D3D11_QUERY_TIMESTAMP, sizeof(UINT64), false},
                      KindCase{"TimestampDisjoint", D3D11_QUERY_TIMESTAMP_DISJOINT,
                               sizeof(D3D11_QUERY_DATA_TIMESTAMP_DISJOINT), false},
                      KindCase{"OcclusionPredicate", D3D11_QUERY_OCCLUSION_PREDICATE, sizeof(BOOL),
                               true}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

TEST_F(QueryTest, CreateRefusesNonsenseAndOnlyChecksWithoutAPlaceForTheQuery) {
  ComRef<ID3D11Query> query;
  EXPECT_EQ(E_INVALIDARG, device->CreateQuery(nullptr, query.Put()));
  D3D11_QUERY_DESC unknown = {static_cast<D3D11_QUERY>(99), 0};
  EXPECT_EQ(E_INVALIDARG, device->CreateQuery(&unknown, query.Put()));
  EXPECT_EQ(nullptr, query.Get());
  D3D11_QUERY_DESC event = {D3D11_QUERY_EVENT, 0};
  // With no place for the query the description is only validated. S_FALSE is itself a success
  // code, so the test compares the exact value; a check with Succeeded could not tell it from
  // S_OK.
  EXPECT_EQ(S_FALSE, device->CreateQuery(&event, nullptr));
}

TEST_F(QueryTest, AnEventIsSignalledOnceTheWorkBeforeItHasRun) {
  ComRef<ID3D11Query> event;
  Make(D3D11_QUERY_EVENT, event);
  ASSERT_TRUE(event);
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  Clear(ViewerBlue);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({-1, -1, 1, 1}, Red)));
  // An event query has no Begin: End alone marks the point in the command stream that the earlier
  // clear and draw must reach.
  context->End(event.Get());
  BOOL done = FALSE;
  EXPECT_EQ(S_OK, Wait(event.Get(), &done, sizeof(done)));
  EXPECT_EQ(TRUE, done);
  // Once ready, it stays ready, and a null pointer only asks.
  EXPECT_EQ(S_OK, context->GetData(event.Get(), nullptr, 0, 0));
  // Issued again, it is ready again once the new work has run.
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({-1, -1, 0, 1}, Green)));
  context->End(event.Get());
  // Put back to FALSE, or the TRUE left by the first wait would satisfy the check below even if
  // nothing were written.
  done = FALSE;
  EXPECT_EQ(S_OK, Wait(event.Get(), &done, sizeof(done)));
  EXPECT_EQ(TRUE, done);
}

// Without D3D11_ASYNC_GETDATA_DONOTFLUSH, asking flushes; with it, the
// program's own Flush lets the result come.
TEST_F(QueryTest, DoNotFlushWaitsForTheProgramsFlush) {
  ComRef<ID3D11Query> event;
  Make(D3D11_QUERY_EVENT, event);
  ASSERT_TRUE(event);
  Clear(Red);
  context->End(event.Get());
  // Needed before the wait: the flag keeps GetData from submitting the clear and the End, so
  // without this call Wait could spin to its limit and return S_FALSE.
  context->Flush();
  BOOL done = FALSE;
  EXPECT_EQ(S_OK, Wait(event.Get(), &done, sizeof(done), D3D11_ASYNC_GETDATA_DONOTFLUSH));
  EXPECT_EQ(TRUE, done);
}

TEST_F(QueryTest, GetDataChecksTheSizeAndLeavesTheDataAlone) {
  ComRef<ID3D11Query> occlusion;
  Make(D3D11_QUERY_OCCLUSION, occlusion);
  ASSERT_TRUE(occlusion);
  context->Begin(occlusion.Get());
  context->End(occlusion.Get());
  // Waiting here makes sure the result is ready, so the refusals below can only be about the size
  // and not about a pending query. Nothing is drawn between Begin and End, hence the count of 0.
  ASSERT_EQ(0u, Samples(occlusion.Get()));
  // One size below the 8 bytes of a UINT64, one above it and one odd: 4, 12 and 1. All fit the
  // 16-byte array, so a call that wrongly wrote the size it was given would still stay inside it
  // and show up in the pattern.
  const UINT sizes[] = {sizeof(UINT), sizeof(UINT64) + 4, 1};
  for (const UINT size : sizes) {
    SCOPED_TRACE(size);
    unsigned char data[16];
    std::memset(data, 0xab, sizeof(data));
    EXPECT_EQ(E_INVALIDARG, context->GetData(occlusion.Get(), data, size, 0));
    for (const unsigned char byte : data) EXPECT_EQ(0xab, byte);
  }
}

// The expected count follows from the part of rect inside the viewport: x from -1 to 0 is columns
// 0 to 31 and y from 0 to 1 is rows 0 to 23, so a quarter holds 32 * 24 = 768 samples.
struct OcclusionCase {
  const char* name;
  NdcRect rect;
  float z;         // the quad's depth; the depth buffer holds 1
  UINT64 samples;  // one a pixel of the 64 x 48 target
};

void PrintTo(const OcclusionCase& c, std::ostream* out) {
  *out << c.name;
}

class OcclusionCount : public QueryTest, public ::testing::WithParamInterface<OcclusionCase> {};

// The same quad is drawn twice, once inside the occlusion query for the number and once inside the
// predicate for the yes or no. Each draw follows a clear of its own, so both meet the same target.
TEST_P(OcclusionCount, CountsTheSamplesThatPassTheDepthTest) {
  const OcclusionCase& c = GetParam();
  ComRef<ID3D11Query> query;
  Make(D3D11_QUERY_OCCLUSION, query);
  ComRef<ID3D11Predicate> predicate;
  D3D11_QUERY_DESC desc = {D3D11_QUERY_OCCLUSION_PREDICATE, 0};
  ASSERT_TRUE(Succeeded(device->CreatePredicate(&desc, predicate.Put())));
  ASSERT_TRUE(query);
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  Clear(ViewerBlue);
  // One after the other: Wine 8's cannot overlap.
  context->Begin(query.Get());
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(c.rect, Red, c.z)));
  context->End(query.Get());
  Clear(ViewerBlue);
  context->Begin(predicate.Get());
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad(c.rect, Red, c.z)));
  context->End(predicate.Get());
  EXPECT_EQ(c.samples, Samples(query.Get()));
  if (c.samples == 0 && WineD3D11PredicateHoldsTheCount()) return;
  // A BOOL, in the bytes the predicate says it has.
  BOOL any[2] = {c.samples != 0 ? FALSE : TRUE, FALSE};
  ASSERT_LE(predicate->GetDataSize(), sizeof(any));
  EXPECT_EQ(S_OK, Wait(predicate.Get(), any, predicate->GetDataSize()));
  if (WineD3D11PredicateHoldsTheCount()) {
    // Where the predicate holds a count, a pass may read 3072 rather than TRUE, so only zero
    // against nonzero is compared.
    EXPECT_EQ(c.samples != 0, any[0] != 0);
  } else {
    EXPECT_EQ(c.samples != 0 ? TRUE : FALSE, any[0]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    D3D11, OcclusionCount,
    ::testing::Values(OcclusionCase{"WholeTarget", {-1, -1, 1, 1}, 0.5f, 64 * 48},
                      OcclusionCase{"LeftHalf", {-1, -1, 0, 1}, 0.5f, 32 * 48},
                      OcclusionCase{"UpperRightQuarter", {0, 0, 1, 1}, 0.5f, 32 * 24},
                      OcclusionCase{"OutsideTheViewport", {1.5f, -1, 3, 1}, 0.5f, 0},
                      // Behind what the depth buffer holds: drawn, never counted.
                      OcclusionCase{"FailsTheDepthTest", {-1, -1, 1, 1}, 1.5f, 0}),
    [](const ::testing::TestParamInfo<OcclusionCase>& info) { return info.param.name; });

// A query's count runs on across flushes (each a submission of its own),
// more of them than one recording's worth, and only between Begin and End.
TEST_F(QueryTest, AnOcclusionQueryCountsAcrossFlushes) {
  ComRef<ID3D11Query> query;
  Make(D3D11_QUERY_OCCLUSION, query);
  ASSERT_TRUE(query);
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  Clear(ViewerBlue);
  // Drawn before Begin: were it counted, it would add 64 * 48 = 3072 samples. It also leaves the
  // depth at 0.9, behind every quad of the loop.
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({-1, -1, 1, 1}, Green, 0.9f)));
  context->Begin(query.Get());
  const UINT rounds = 7;
  for (UINT i = 0; i < rounds; ++i) {
    // Each a little nearer, so that each passes the depth test.
    ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({-1, -1, 0, 0}, Red, 0.8f - 0.1f * i)));
    context->Flush();
  }
  context->End(query.Get());
  // Nearer than everything before it, so it passes the depth test; only its place after End keeps
  // it out of the count.
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({-1, -1, 1, 1}, Red, 0.01f)));
  EXPECT_EQ(rounds * 32u * 24u, Samples(query.Get()));
  // Begun again, it starts from nothing.
  context->Begin(query.Get());
  // There was no clear since the quad at 0.01, so this one has to be nearer still to pass. A count
  // that carried on would give 5376 + 768 = 6144 instead of 768.
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({0, 0, 1, 1}, Red, 0.001f)));
  context->End(query.Get());
  EXPECT_EQ(32u * 24u, Samples(query.Get()));
}

TEST_F(QueryTest, TimestampsInsideADisjointQueryGoForward) {
  ComRef<ID3D11Query> disjoint;
  Make(D3D11_QUERY_TIMESTAMP_DISJOINT, disjoint);
  ComRef<ID3D11Query> before;
  Make(D3D11_QUERY_TIMESTAMP, before);
  ComRef<ID3D11Query> after;
  Make(D3D11_QUERY_TIMESTAMP, after);
  ASSERT_TRUE(disjoint && before && after);
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  // Direct3D gives timestamps a meaning only within a disjoint query, so its Begin and End enclose
  // both. A timestamp has no Begin; its End takes the time.
  context->Begin(disjoint.Get());
  context->End(before.Get());
  Clear(ViewerBlue);
  for (int i = 0; i < 20; ++i) {
    ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({-1, -1, 1, 1}, Red, 0.5f)));
  }
  context->End(after.Get());
  context->End(disjoint.Get());
  // Preset to the failing answers, a zero frequency and TRUE for disjoint, so a result that is not
  // written cannot pass.
  D3D11_QUERY_DATA_TIMESTAMP_DISJOINT rate = {0, TRUE};
  ASSERT_EQ(S_OK, Wait(disjoint.Get(), &rate, sizeof(rate)));
  EXPECT_EQ(FALSE, rate.Disjoint);
  // At least a tick a microsecond: a frame can be timed.
  EXPECT_GE(rate.Frequency, 1000000u);
  UINT64 start = 0, end = 0;
  ASSERT_EQ(S_OK, Wait(before.Get(), &start, sizeof(start)));
  ASSERT_EQ(S_OK, Wait(after.Get(), &end, sizeof(end)));
  // Equal stamps are allowed, as the work may take less than one tick.
  EXPECT_LE(start, end);
  EXPECT_NE(0u, end);
  // Less than a minute passed.
  EXPECT_LT(end - start, 60 * rate.Frequency);
}

// A draw is skipped when counted and value agree, both true or both false, and is made when they
// differ.
struct PredicationCase {
  const char* name;
  bool counted;  // whether the predicate's draw passed the depth test
  BOOL value;    // SetPredication's PredicateValue
  bool skipped;
};

void PrintTo(const PredicationCase& c, std::ostream* out) {
  *out << c.name;
}

class Predication : public QueryTest, public ::testing::WithParamInterface<PredicationCase> {
protected:
  // An occlusion predicate issued over a draw over the left half that is
  // counted or not (behind what the depth buffer holds).
  void Issue(bool counted, ComRef<ID3D11Predicate>& predicate) {
    D3D11_QUERY_DESC desc = {D3D11_QUERY_OCCLUSION_PREDICATE, 0};
    // An ASSERT in a helper returns from the helper alone, so the caller wraps Issue in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(Succeeded(device->CreatePredicate(&desc, predicate.Put())));
    ASSERT_NO_FATAL_FAILURE(UseColorProgram());
    Clear(ViewerBlue);
    context->Begin(predicate.Get());
    // This draw also leaves a trace in the image: the left half turns red when it passes and stays
    // blue when it does not, which the test reads back alongside the predicated draw.
    ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({-1, -1, 0, 1}, Red, counted ? 0.5f : 1.5f)));
    context->End(predicate.Get());
  }
};

// Draws are skipped while the predicate's result (any sample counted) is
// the value it was set with, and drawn again once it is unset.
TEST_P(Predication, SkipsDrawsWhileThePredicateHasItsValue) {
  const PredicationCase& c = GetParam();
  ComRef<ID3D11Predicate> predicate;
  ASSERT_NO_FATAL_FAILURE(Issue(c.counted, predicate));
  context->SetPredication(predicate.Get(), c.value);
  // The predicated quad takes the upper right quarter and the one after it the lower right, apart
  // from each other and from the predicate's own draw, so one image answers for all three.
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({0, 0, 1, 1}, Green)));
  context->SetPredication(nullptr, FALSE);
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({0, -1, 1, 0}, Yellow)));
  Image image = ReadBack();
  // Where predication is ignored the green quad is expected in every case, so the rest of the
  // image is still checked there.
  const bool skipped = c.skipped && !WineD3D11IgnoresPredication() && !DxvkIgnoresPredication();
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height}), c.counted ? Red : ViewerBlue);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height / 2}),
                    skipped ? ViewerBlue : Green);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, Height / 2, Width, Height}), Yellow);
}

INSTANTIATE_TEST_SUITE_P(
    D3D11, Predication,
    ::testing::Values(PredicationCase{"CountedSkipsWhenTrue", true, TRUE, true},
                      PredicationCase{"CountedDrawsWhenFalse", true, FALSE, false},
                      PredicationCase{"NothingCountedSkipsWhenFalse", false, FALSE, true},
                      PredicationCase{"NothingCountedDrawsWhenTrue", false, TRUE, false}),
    [](const ::testing::TestParamInfo<PredicationCase>& info) { return info.param.name; });

// Clears and copies are predicated as draws are.
TEST_F(QueryTest, PredicatedClearsAndCopiesAreSkippedToo) {
  ComRef<ID3D11Predicate> predicate;
  D3D11_QUERY_DESC desc = {D3D11_QUERY_OCCLUSION_PREDICATE, 0};
  ASSERT_TRUE(Succeeded(device->CreatePredicate(&desc, predicate.Put())));
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  Clear(ViewerBlue);
  context->Begin(predicate.Get());
  // At the default depth of 0.5 this draw is counted, so the predicate's result is true and
  // setting it with TRUE below skips what follows.
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({-1, -1, 0, 1}, Red)));
  context->End(predicate.Get());
  // A texture the size of the target, cleared to green.
  D3D11_TEXTURE2D_DESC textureDesc;
  // Taking the target's own description gives the two textures the same size and format, which
  // CopyResource requires, and the bind flags that let a render target view be made of the copy's
  // source.
  renderTarget->GetDesc(&textureDesc);
  ComRef<ID3D11Texture2D> green;
  ComRef<ID3D11RenderTargetView> greenView;
  ASSERT_TRUE(Succeeded(device->CreateTexture2D(&textureDesc, nullptr, green.Put())));
  ASSERT_TRUE(Succeeded(device->CreateRenderTargetView(green.Get(), nullptr, greenView.Put())));
  const float greenColor[4] = {0, 1, 0, 1}, whiteColor[4] = {1, 1, 1, 1};
  // Filled before the predicate is set, or this clear would be skipped as well and the source
  // would not be green.
  context->ClearRenderTargetView(greenView.Get(), greenColor);

  context->SetPredication(predicate.Get(), TRUE);
  context->ClearRenderTargetView(renderTargetView.Get(), whiteColor);
  context->CopyResource(renderTarget.Get(), green.Get());
  // Unset before the read-back, so that nothing the read-back issues is skipped.
  context->SetPredication(nullptr, FALSE);
  Image image = ReadBack();
  if (WineD3D11IgnoresPredication() || DxvkIgnoresPredication()) {
    // Both commands ran here, and the copy came last, so its green covers the white of the clear.
    EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width, Height}), Green);
    return;
  }
  // The picture from before the predicate was set must survive: white would show that the clear
  // ran, green that the copy did.
  EXPECT_RECT_COLOR(image, (PixelRect{0, 0, Width / 2, Height}), Red);
  EXPECT_RECT_COLOR(image, (PixelRect{Width / 2, 0, Width, Height}), ViewerBlue);
}

TEST_F(QueryTest, TheContextHandsBackThePredicateAndItsValue) {
  ComRef<ID3D11Predicate> predicate;
  D3D11_QUERY_DESC desc = {D3D11_QUERY_OCCLUSION_PREDICATE, 0};
  ASSERT_TRUE(Succeeded(device->CreatePredicate(&desc, predicate.Put())));
  ComRef<ID3D11Predicate> got;
  // Starts as TRUE so that the FALSE expected with no predicate set has to be written by the call.
  BOOL value = TRUE;
  context->GetPredication(got.Put(), &value);
  EXPECT_EQ(nullptr, got.Get());
  EXPECT_EQ(FALSE, value);
  context->SetPredication(predicate.Get(), TRUE);
  context->GetPredication(got.Put(), &value);
  EXPECT_EQ(predicate.Get(), got.Get());
  EXPECT_EQ(TRUE, value);
  // GetPredication hands out a reference of its own, so the one held is let go of before Put takes
  // the next.
  got.Reset();
  context->SetPredication(predicate.Get(), FALSE);
  context->GetPredication(got.Put(), &value);
  EXPECT_EQ(predicate.Get(), got.Get());
  EXPECT_EQ(FALSE, value);
  got.Reset();
  // ClearState must drop the predicate along with the rest of the state, and the value falls back
  // to FALSE.
  context->ClearState();
  value = TRUE;
  context->GetPredication(got.Put(), &value);
  EXPECT_EQ(nullptr, got.Get());
  EXPECT_EQ(FALSE, value);
}

struct FlushCase {
  const char* name;
  D3D11_QUERY kind;
  bool flushFirst;  // the program's own Flush before it asks
};

void PrintTo(const FlushCase& c, std::ostream* out) {
  *out << c.name;
}

class GetDataFlush : public QueryTest, public ::testing::WithParamInterface<FlushCase> {};

// Asked with D3D11_ASYNC_GETDATA_DONOTFLUSH, a query that has not yet got
// its result answers S_FALSE and nothing else, and once the program's
// Flush has sent its work the result comes; asked without the flag, the
// asking sends the work itself. Either way the result is the same.
TEST_P(GetDataFlush, EachKindGetsItsResultWithAndWithoutDoNotFlush) {
  const FlushCase& c = GetParam();
  ComRef<ID3D11Query> query;
  Make(c.kind, query);
  ASSERT_TRUE(query);
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  Clear(ViewerBlue);
  // Events and timestamps mark a single point and take End alone; occlusion and disjoint queries
  // cover a span and need Begin first.
  const bool begun = c.kind != D3D11_QUERY_EVENT && c.kind != D3D11_QUERY_TIMESTAMP;
  if (begun) context->Begin(query.Get());
  ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({-1, -1, 0, 0}, Red)));
  context->End(query.Get());
  // The disjoint result is the largest of the kinds listed, so one buffer serves them all. It
  // starts zeroed, and an unwritten result then fails the checks on its value below.
  unsigned char data[sizeof(D3D11_QUERY_DATA_TIMESTAMP_DISJOINT)] = {};
  const UINT size = query->GetDataSize();
  ASSERT_LE(size, sizeof(data));
  // The work may or may not have finished by now, so both answers are right; only an error fails.
  const HRESULT first = context->GetData(query.Get(), data, size, D3D11_ASYNC_GETDATA_DONOTFLUSH);
  EXPECT_TRUE(first == S_OK || first == S_FALSE) << HrText(first);
  if (c.flushFirst) {
    context->Flush();
    EXPECT_EQ(S_OK, Wait(query.Get(), data, size, D3D11_ASYNC_GETDATA_DONOTFLUSH));
  } else {
    // There was no Flush on this path: asking without the flag has to submit the work itself, or
    // the wait runs out.
    EXPECT_EQ(S_OK, Wait(query.Get(), data, size, 0));
  }
  // The buffer is plain bytes, with no promise of alignment for a UINT64, so each result is copied
  // into a variable of its own type.
  switch (c.kind) {
    case D3D11_QUERY_EVENT: {
      BOOL done = FALSE;
      std::memcpy(&done, data, sizeof(done));
      EXPECT_EQ(TRUE, done);
      break;
    }
    case D3D11_QUERY_OCCLUSION: {
      UINT64 samples = 0;
      std::memcpy(&samples, data, sizeof(samples));
      // A count of zero is let through only where this implementation is known for it; any other
      // wrong count still fails.
      if (samples == 0 && DxvkSometimesCountsNoSamples(device.Get())) break;
      EXPECT_EQ(32u * 24u, samples);
      break;
    }
    case D3D11_QUERY_TIMESTAMP: {
      UINT64 stamp = 0;
      std::memcpy(&stamp, data, sizeof(stamp));
      EXPECT_NE(0u, stamp);
      break;
    }
    // Stands for the disjoint query, the one kind left in the list of cases. A further kind would
    // need a case of its own, or its bytes would be read as a frequency.
    default: {
      D3D11_QUERY_DATA_TIMESTAMP_DISJOINT rate = {};
      std::memcpy(&rate, data, sizeof(rate));
      EXPECT_GE(rate.Frequency, 1000000u);
      break;
    }
  }
  // Once there, it stays there, with or without the flag.
  EXPECT_EQ(S_OK, context->GetData(query.Get(), data, size, D3D11_ASYNC_GETDATA_DONOTFLUSH));
  // A null pointer with size 0 asks only whether the result is ready, so the size check that
  // refuses a wrong size for real data does not apply.
  EXPECT_EQ(S_OK, context->GetData(query.Get(), nullptr, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    D3D11, GetDataFlush,
    ::testing::Values(FlushCase{"EventFlushedByTheProgram", D3D11_QUERY_EVENT, true},
                      FlushCase{"EventFlushedByAsking", D3D11_QUERY_EVENT, false},
                      FlushCase{"OcclusionFlushedByTheProgram", D3D11_QUERY_OCCLUSION, true},
                      FlushCase{"OcclusionFlushedByAsking", D3D11_QUERY_OCCLUSION, false},
                      FlushCase{"TimestampFlushedByTheProgram", D3D11_QUERY_TIMESTAMP, true},
                      FlushCase{"TimestampFlushedByAsking", D3D11_QUERY_TIMESTAMP, false},
                      FlushCase{"DisjointFlushedByTheProgram", D3D11_QUERY_TIMESTAMP_DISJOINT,
                                true},
                      FlushCase{"DisjointFlushedByAsking", D3D11_QUERY_TIMESTAMP_DISJOINT, false}),
    [](const ::testing::TestParamInfo<FlushCase>& info) { return info.param.name; });

// A disjoint query's frequency is the timestamps' tick rate: two frames
// timed one after the other count in the same ticks, each frame's end
// after its start and the second frame after the first.
TEST_F(QueryTest, ConsecutiveDisjointQueriesTimeFramesInOneTickRate) {
  ASSERT_NO_FATAL_FAILURE(UseColorProgram());
  UINT64 frequency[2] = {}, start[2] = {}, end[2] = {};
  for (int frame = 0; frame < 2; ++frame) {
    SCOPED_TRACE(frame);
    ComRef<ID3D11Query> disjoint, before, after;
    Make(D3D11_QUERY_TIMESTAMP_DISJOINT, disjoint);
    Make(D3D11_QUERY_TIMESTAMP, before);
    Make(D3D11_QUERY_TIMESTAMP, after);
    ASSERT_TRUE(disjoint && before && after);
    context->Begin(disjoint.Get());
    context->End(before.Get());
    Clear(ViewerBlue);
    ASSERT_NO_FATAL_FAILURE(DrawColorVertices(Quad({-1, -1, 1, 1}, Red)));
    context->End(after.Get());
    context->End(disjoint.Get());
    D3D11_QUERY_DATA_TIMESTAMP_DISJOINT rate = {0, TRUE};
    // Waiting inside the loop means the first frame's queries have finished before the second
    // frame is recorded, which is what the order checked after the loop relies on.
    ASSERT_EQ(S_OK, Wait(disjoint.Get(), &rate, sizeof(rate)));
    EXPECT_EQ(FALSE, rate.Disjoint);
    frequency[frame] = rate.Frequency;
    ASSERT_EQ(S_OK, Wait(before.Get(), &start[frame], sizeof(UINT64)));
    ASSERT_EQ(S_OK, Wait(after.Get(), &end[frame], sizeof(UINT64)));
    EXPECT_LE(start[frame], end[frame]);
  }
  // Checked before the stamps of the two frames are compared, since ticks of different rates could
  // not be set against each other.
  EXPECT_EQ(frequency[0], frequency[1]);
  EXPECT_LE(end[0], start[1]);
}

}  // namespace
