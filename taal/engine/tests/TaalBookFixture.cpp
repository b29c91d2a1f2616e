#include "TaalBookFixture.h"

#include <testsupport/SoundFiles.h>

#include "ModelText.h"

namespace taaltest
{

void TaalBookTest::SetUp()
{
    quietConsole();
    const std::string a = folder.file("a.wav");
    const std::string b = folder.file("b.wav");
    ASSERT_TRUE(testsupport::writeWave(a, 4000, 1, testsupport::steady(0.5f)));
    ASSERT_TRUE(testsupport::writeWave(b, 4000, 1, testsupport::steady(0.25f)));
    const std::string text = R"(definitions {
  instruments { }
  tempos {
    tempo { id = "s" name = "Slow" min = 30 }
    tempo { id = "f" name = "Fast" min = 120 }
  }
  taps {
    tap { n = "a" sf = ")" + a +
                             R"(" i = "right" }
    tap { n = "b" sf = ")" + b +
                             R"(" i = "left" }
    tap { n = "lost" sf = ")" +
                             folder.file("lost.wav") + R"(" i = "right" }
  }
  bols {
    bol { s = 2 n = "ab" t = "a;b" }
    bol { s = 1 n = "a" t = "a" }
    bol { s = 1 n = "lost" t = "lost" }
  }
  taals {
    taal {
      name = "One" beats = 2 description = "two beats" style = "S" category = "C"
      phrase { name = "slow" content = "ab; a" laya_id = "s" }
      phrase { name = "fast%" content = "a; a" laya_id = "f" }
    }
    taal {
      name = "Two" beats = 1 description = "one beat" style = "S" category = "C"
      phrase { name = "lost" content = "lost" }
    }
    taal {
      name = "A@B" beats = 1 description = "named with an at" style = "S" category = "C"
      phrase { name = "only" content = "a" }
    }
  }
}
)";
    book = new RKxBN("TAALS");
    book->load(text.c_str());
    quietConsole();
}

void TaalBookTest::TearDown()
{
    delete book;
}

} // namespace taaltest
