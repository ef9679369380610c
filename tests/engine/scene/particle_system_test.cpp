/*
 * Loads particle systems from plist files or from definitions built in code, ages them by ticking
 * the director, and checks the live particles and the draw calls caught by a CapturingSink. The
 * fixture owns a running root node and a temporary folder that is on the asset search path. Most
 * tests add a system under that root, call frames() and then visit it. The order matters: a system
 * outside the running tree emits nothing, however many frames pass. The later tests cover rejected
 * files and the limits on vertices per call and on drawn area.
 */
#include "engine/scene/particle_system.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/plist.hpp"
#include "engine/base/random.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/node.hpp"
#include "tests/engine/scene_env.hpp"

namespace engine::test {
namespace {

class ParticleSystemTest : public SceneEnv {
protected:
    ParticleSystemTest() {
        // The game's own definitions live in the asset sources.
        ctx().files().addSearchPath(std::string(TW_FIXTURE_DIR) + "/../../assets/particles");
        // The process id and the test name keep tests that run side by side out of each other's
        // folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("tw_particles_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
        ctx().files().addSearchPath(dir_.string());
        root_ = Node::create();
        // Makes the root run without a scene, so a system added to it starts to emit with the next
        // frames.
        root_->onEnter();
    }
    // The nodes go first, while the SceneEnv base still exists: a base is destroyed only after
    // this body.
    ~ParticleSystemTest() override {
        root_.reset();
        std::filesystem::remove_all(dir_);
    }
    // The stream is a temporary, closed at the end of the statement, so the file is complete when
    // this returns. Writing the same name again replaces the text.
    void writeFile(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
    // Scheduler then actions, as the director runs a frame.
    void frames(int n) {
        // Tests count a tick as 1/60 s: 15 of them make the burst's 0.25 s.
        for (int i = 0; i < n; ++i) director().tick();
    }
    std::filesystem::path dir_;
    std::unique_ptr<Node> root_;
};

TEST_F(ParticleSystemTest, BurstEmitsForItsDurationThenEmptiesAndStays) {
    auto* ps = root_->addChild(ParticleSystem::create("Tool_Cmplt_Particle.plist"));
    ASSERT_TRUE(ps->loaded());
    EXPECT_EQ(ps->definition().maxParticles, 70);
    EXPECT_FLOAT_EQ(ps->definition().duration, 0.25f);
    EXPECT_EQ(ps->definition().blend, (BlendFunc{1, 1}));
    EXPECT_FLOAT_EQ(ps->definition().startColor.g, 0.85f);

    frames(6);
    EXPECT_TRUE(ps->isEmitting());
    const size_t early = ps->particles().size();
    EXPECT_GT(early, 10u);
    frames(9);  // 0.25 s
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_LE(ps->particles().size(), 70u);
    // 90 ticks are 1.5 s, over the 1.2 s of the longest life, so even a particle born in the last
    // emitting frame is gone.
    frames(90);  // longer than any particle lives (0.9 + 0.3 s)
    EXPECT_TRUE(ps->particles().empty());
    // A spent system is not removed from its parent.
    EXPECT_EQ(ps->getParent(), root_.get());
}

TEST_F(ParticleSystemTest, ParticlesAgeOnlyWhileTheirSceneRuns) {
    auto detached = ParticleSystem::create("BackGround_BBl_Particle.plist");
    // The director ticks, but the system has no parent and was never entered, so it must not age.
    frames(30);
    EXPECT_TRUE(detached->particles().empty());
    auto* ps = root_->addChild(std::move(detached));
    frames(60);
    EXPECT_FALSE(ps->particles().empty());
    EXPECT_TRUE(ps->isEmitting()) << "duration -1 emits forever";
}

TEST_F(ParticleSystemTest, OwnRandomnessLeavesTheGameSequenceAlone) {
    // A copy of the generator's state. Its next number is the one the game's generator must still
    // give after 20 frames of emitting.
    Random before = ctx().random();
    root_->addChild(ParticleSystem::create("Tool_Cmplt_Particle.plist"));
    frames(20);
    EXPECT_EQ(ctx().random().next(), before.next()) << "the game's generator did not move";
}

TEST_F(ParticleSystemTest, BadFilesAreLoggedOnceAndEmitNothing) {
    struct Case {
        const char* name;
        const char* text;  // null: no such file
        const char* logged;
    };
    // Each row names a file, its text and the log line it must cause. For giant.plist the largest
    // size counts: the start is 200, the end at most 90 + 10 = 100. So 2000 x 200 x 200 =
    // 80,000,000 points, and over a screen of 1024 x 768 = 786,432 points that gives 101.725
    // screens.
    const Case cases[] = {
        {"absent.plist", nullptr, "missing particle file: absent.plist"},
        {"garbage.plist", "<plist><dict><key>duration</key>", "broken particle file: garbage.plist"},
        {"wrong_type.plist", "<plist><dict><key>startColor</key><real>1</real></dict></plist>",
         "broken particle file: wrong_type.plist: startColor"},
        {"short_colour.plist",
         "<plist><dict><key>endColor</key><array><real>1</real><real>1</real></array></dict></plist>",
         "broken particle file: short_colour.plist: endColor"},
        // Numbers that used to be cast without a check.
        {"nan_count.plist", "<plist><dict><key>maxParticles</key><real>nan</real></dict></plist>",
         "broken particle file: nan_count.plist: maxParticles: nan is out of range"},
        {"huge_count.plist", "<plist><dict><key>maxParticles</key><real>1e39</real></dict></plist>",
         "broken particle file: huge_count.plist: maxParticles: 1e+39 is out of range"},
        {"half_count.plist", "<plist><dict><key>maxParticles</key><real>2.5</real></dict></plist>",
         "broken particle file: half_count.plist: maxParticles: expected a whole number"},
        {"huge_blend.plist", "<plist><dict><key>blendSource</key><real>1e39</real></dict></plist>",
         "broken particle file: huge_blend.plist: blendSource: 1e+39 is out of range"},
        {"nan_blend.plist", "<plist><dict><key>blendDestination</key><real>NaN</real></dict></plist>",
         "broken particle file: nan_blend.plist: blendDestination"},
        {"negative_blend.plist", "<plist><dict><key>blendSource</key><integer>-1</integer></dict></plist>",
         "broken particle file: negative_blend.plist: blendSource"},
        {"inf_rate.plist", "<plist><dict><key>emissionRate</key><real>inf</real></dict></plist>",
         "broken particle file: inf_rate.plist: emissionRate"},
        {"huge_speed.plist", "<plist><dict><key>speed</key><real>1e39</real></dict></plist>",
         "broken particle file: huge_speed.plist: speed"},
        {"nan_colour.plist",
         "<plist><dict><key>startColor</key><array><real>1</real><real>nan</real><real>1</real><real>1</real>"
         "</array></dict></plist>",
         "broken particle file: nan_colour.plist: startColor: a component is out of range"},
        // Every number in range, and 12 s a frame to draw (1.4 GB).
        {"crowd.plist",
         "<plist><dict><key>maxParticles</key><integer>100000</integer><key>startSize</key><real>3000</real>"
         "<key>lifespan</key><real>100</real><key>emissionRate</key><real>100000</real></dict></plist>",
         "broken particle file: crowd.plist: maxParticles: 100000 is out of range (0 .. 20000)"},
        {"giant.plist",
         "<plist><dict><key>maxParticles</key><integer>2000</integer><key>startSize</key><real>200</real>"
         "<key>endSize</key><real>90</real><key>endSizeVariance</key><real>-10</real></dict></plist>",
         "giant.plist: 2000 particles of up to 200 points would cover 101.725 screens, over the limit of 16"},
        {"deep.plist", nullptr, "broken particle file: deep.plist: key \"a\": nested deeper than 32"},
        {"long.plist", nullptr, "broken particle file: long.plist: longer than 1 MB"},
    };
    // deep.plist and long.plist are built here, before the loop. Their null text in the table only
    // keeps the loop from writing them, while absent.plist is never written at all.
    std::string deep = "<plist><dict><key>a</key>";
    for (int i = 0; i < 5000; ++i) deep += "<array>";
    writeFile(
        "deep.plist", deep + [] {
            std::string closing;
            for (int i = 0; i < 5000; ++i) closing += "</array>";
            return closing;
        }() + "</dict></plist>");
    // One byte over the limit, so the length alone has to reject it.
    writeFile("long.plist", std::string(kMaxPlistBytes + 1, ' '));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text) writeFile(c.name, c.text);
        // Loads each file twice. The count after this loop must still be one, so the second load
        // has to fail without logging again.
        for (int i = 0; i < 2; ++i) {
            auto* ps = root_->addChild(ParticleSystem::create(c.name));
            EXPECT_FALSE(ps->loaded());
            frames(10);
            EXPECT_TRUE(ps->particles().empty());
            CapturingSink sink;
            ps->visit(sink, AffineTransform::identity());
            // A system without particles makes no draw call, rather than an empty one.
            EXPECT_TRUE(sink.calls.empty());
        }
        // The expected texts carry the file's name, so lines from earlier cases do not add to this
        // count.
        EXPECT_EQ(log().count(c.logged), 1u);
    }
}

TEST_F(ParticleSystemTest, DrawsOneQuadPerParticleWithTheDefinitionsBlend) {
    auto* ps = root_->addChild(ParticleSystem::create("Tool_Cmplt_Particle.plist"));
    ps->setPosition(300, 200);
    frames(3);
    CapturingSink sink;
    root_->visit(sink, AffineTransform::identity());
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].vertices.size(), ps->particles().size() * 4);
    EXPECT_EQ(sink.calls[0].blend, ps->definition().blend);
    ASSERT_NE(sink.calls[0].texture, nullptr);
    EXPECT_EQ(sink.calls[0].texture->name(), "particle_star.png");
    // Particles live in the system's space: world = position + particle.
    const Particle& p = ps->particles()[0];
    const auto& v = sink.calls[0].vertices;
    // Vertices 0 and 3 are opposite corners, so their average is the centre whichever way the quad
    // is turned.
    const Vec2 centre = (v[0].pos + v[3].pos) / 2;
    EXPECT_NEAR(centre.x, 300 + p.pos.x, 1e-3);
    EXPECT_NEAR(centre.y, 200 + p.pos.y, 1e-3);
    // Frame after frame, as the burst grows and dies away, the kept buffers
    // hand over exactly the live particles.
    for (int f = 0; f < 240; f += 12) {
        frames(12);
        CapturingSink later;
        ps->visit(later, AffineTransform::identity());
        const size_t live = ps->particles().size();
        if (live == 0) {
            EXPECT_TRUE(later.calls.empty());
            continue;
        }
        ASSERT_EQ(later.calls.size(), 1u);
        EXPECT_EQ(later.calls[0].vertices.size(), live * 4);
        EXPECT_EQ(later.calls[0].indices.size(), live * 6);
        for (uint16_t i : later.calls[0].indices) ASSERT_LT(i, later.calls[0].vertices.size());
    }
}

// A system over what one draw call holds (16-bit indices) goes out in
// several calls, every particle drawn.
TEST_F(ParticleSystemTest, LargeSystemsDrawInSeveralCallsOfAtMost65535Vertices) {
    // 16383 particles need 65,532 vertices and still fit one call; 16384 need 65,536, one over the
    // limit. The last count is the most a system may hold.
    for (int count : {16383, 16384, ParticleSystem::kMaxParticles}) {
        SCOPED_TRACE(count);
        ParticleDefinition def;
        def.maxParticles = count;
        // About 16,667 particles per tick, so 8 ticks can fill even the largest count, and the 10
        // s lifespan keeps them alive meanwhile.
        def.emissionRate = 1e6f;
        def.lifespan = 10.f;
        auto* ps = root_->addChild(ParticleSystem::createWithDefinition(def));
        frames(8);
        ASSERT_EQ(ps->particles().size(), size_t(count));
        CapturingSink sink;
        ps->visit(sink, AffineTransform::identity());
        size_t quads = 0;
        for (const DrawCall& call : sink.calls) {
            EXPECT_LE(call.vertices.size(), 65535u);
            EXPECT_EQ(call.indices.size(), call.vertices.size() / 4 * 6);
            // Indices count from the start of their own call, so each must stay below that call's
            // vertex count.
            for (uint16_t i : call.indices) ASSERT_LT(i, call.vertices.size());
            quads += call.vertices.size() / 4;
        }
        EXPECT_EQ(quads, size_t(count));
        // Removed so that the next round ticks its own system alone.
        ps->removeFromParent();
    }
}

// Within the area at load, past it when the game scales the system up: the
// particles are drawn up to the area, and that is said once.
TEST_F(ParticleSystemTest, AScaledUpSystemDrawsNoMoreThanItsAreaBudget) {
    ParticleDefinition def;
    def.maxParticles = 1000;
    def.emissionRate = 1e6f;
    def.lifespan = 10.f;
    def.startSize = 100.f;  // 1000 x 100^2 points: 12.7 screens
    auto* ps = root_->addChild(ParticleSystem::createWithDefinition(def));
    frames(2);
    ASSERT_EQ(ps->particles().size(), 1000u);
    // Draws into a fresh sink under the given scale and counts the quads over all calls. No frame
    // passes between uses, so the particles stay the same and only the scale differs.
    const auto quadsAt = [&](float scale) {
        CapturingSink sink;
        ps->visit(sink, AffineTransform{scale, 0.f, 0.f, scale, 0.f, 0.f});
        size_t quads = 0;
        for (const DrawCall& call : sink.calls) quads += call.vertices.size() / 4;
        return quads;
    };
    EXPECT_EQ(quadsAt(1.f), 1000u);
    EXPECT_EQ(log().count("covers more than"), 0u);
    const size_t scaled = quadsAt(2.f);  // each particle four times the area
    // At scale 2 a particle is 200 points wide and covers 40,000. Sixteen screens of 786,432
    // points are 12,582,912, which holds 314.57 of them; the cast drops the fraction and leaves
    // 314 of the 1000.
    EXPECT_EQ(scaled, size_t(ParticleSystem::kMaxArea / (200.0 * 200.0)));
    EXPECT_EQ(quadsAt(2.f), scaled);
    // Two draws went over the budget, yet one line is logged.
    EXPECT_EQ(log().count("covers more than 16 screens in a frame"), 1u);
}

}  // namespace
}  // namespace engine::test
