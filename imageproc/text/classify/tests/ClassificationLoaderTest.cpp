/*
 * Exercises the classifier registry with tiny networks generated in memory, whose outputs can be
 * worked out by hand. Text descriptions and CaffeModelWriter weights go in through the FKW
 * functions, and the returned labels, scores, flags and record contents are compared with known
 * values. The cases also cover assists, erased and broken models, filter files and threads that
 * share copies. The pool is shared by the whole process, so the ClassifierPool fixture releases it
 * after each of its tests.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CaffeModelWriter.h"
#include "falvex/CharacterFlag.h"
#include "falvex/ClassificationLoader.h"
#include "falvex/DealLineFeed.h"
#include "falvex/FKW_ClassificationFunctions.h"
#include "falvex/VTMatrix.h"
#include "ostrune/ErrorCode.h"
#include "testsupport/TempDir.h"

using namespace veltrosan;

namespace {

// A grey 32 x 32 input, a fully connected layer of n outputs and a softmax.
std::string fullyConnectedNet(int outputs)
{
    // The softmax comes last because scores are taken from the layer in front of it: the expected
    // numbers come from the "ip" values, not from probabilities.
    return "name: \"fc\"\ninput: \"data\"\ninput_shape { dim: 1 dim: 1 dim: 32 dim: 32 }\n"
           "layer { name: \"ip\" type: \"InnerProduct\" bottom: \"data\" top: \"ip\" "
           "inner_product_param { num_output: " + std::to_string(outputs) + " } }\n"
           "layer { name: \"prob\" type: \"Softmax\" bottom: \"ip\" top: \"prob\" }\n";
}

// Weights of that layer: output i is weightPerPixel[i] times the pixel sum
// plus bias[i].
std::string fullyConnectedWeights(const std::vector<float>& weightPerPixel, const std::vector<float>& bias)
{
    const int n = static_cast<int>(bias.size());
    std::vector<float> weights;
    // One row of 1024 equal weights per output, for the 32 * 32 input pixels. Equal weights make
    // an output depend on the pixel sum alone.
    for (int i = 0; i < n; ++i)
        weights.insert(weights.end(), 1024, weightPerPixel[i]);
    testsupport::CaffeModelWriter writer;
    writer.AddLayer("ip", {{n, 1024}, {n}}, {weights, bias});
    return writer.Bytes();
}

// With zero weights the outputs equal the biases whatever the image shows, so a test can choose
// the raw values directly.
std::string biasOnlyWeights(const std::vector<float>& bias)
{
    return fullyConnectedWeights(std::vector<float>(bias.size(), 0.0f), bias);
}

// Three-channel input averaged per channel: no weights at all.
const char kPoolingNet[] =
    "name: \"pool\"\ninput: \"data\"\ninput_shape { dim: 1 dim: 3 dim: 32 dim: 32 }\n"
    "layer { name: \"avg\" type: \"Pooling\" bottom: \"data\" top: \"avg\" "
    "pooling_param { pool: AVE global_pooling: true } }\n"
    "layer { name: \"prob\" type: \"Softmax\" bottom: \"avg\" top: \"prob\" }\n";

VTMatrix greyImage(int value, int side = 32)
{
    return VTMatrix(cv::Mat(side, side, CV_8UC1, cv::Scalar(value)));
}

class ClassifierPool : public ::testing::Test {
protected:
    // Without this, models of one test would still be registered in the next, and checks that the
    // pool is empty would depend on the test order.
    void TearDown() override { ClassificationLoader::ReleaseClassificationLoader(); }

    // The image is taken by value because the API wants a non-const pointer, and this way a
    // temporary can be passed. A group or index without a network gives an empty list, not a
    // failure here.
    static PredictResultList predict(const char* name, int group, int net, VTMatrix image)
    {
        PredictResultList results;
        EXPECT_EQ(FKW_PreDictMat(FKW_GetNetModelInfoByName(name), group, net, &image, results), 0);
        return results;
    }

    static void writeFile(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }
};

void expectScores(const PredictResultList& results, const std::vector<std::pair<std::string, float>>& expected)
{
    // The fatal assertion leaves this helper when the sizes differ, so the loop below cannot index
    // past the shorter list.
    ASSERT_EQ(results.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(results[i].first, expected[i].first) << i;
        EXPECT_FLOAT_EQ(results[i].second, expected[i].second) << i;
    }
}

}  // namespace

TEST(CharacterFlag, PositionsCountFromTheMostSignificantBit)
{
    CharacterFlag flag;
    EXPECT_EQ(flag.GetBit(1), 0);
    flag.SetBit(1);
    // Position 1 shifts by 32 - 1 = 31, which is the top bit.
    EXPECT_EQ(flag.GetValue(), 0x80000000u);
    flag.SetBit(32);
    EXPECT_TRUE(flag.HasNumber());
    EXPECT_EQ(flag.GetBit(32), 1);
    EXPECT_TRUE(flag.FlagValue(32));
    for (char outside : {0, 33, -1}) {
        EXPECT_EQ(flag.GetBit(outside), 2);
        EXPECT_FALSE(flag.FlagValue(outside));
        flag.SetBit(outside);
    }
    // Positions 1 and 32 are still the only bits set, so the SetBit calls outside the range
    // changed nothing.
    EXPECT_EQ(flag.GetValue(), 0x80000001u);
}

TEST(CharacterFlag, LabelClassesFromTheLastCharacterOfEachLine)
{
    // Expected words are sums of class bits: the four signs in ".\n_\n-\n:" give 0x08 + 0x10 +
    // 0x20 + 0x40 = 0x78. "xb" counts as lower case through its last character, and "a " counts as
    // a space.
    struct Case {
        const char* labels;
        uint32_t word;
    } cases[] = {
        {"1\nI\nJ", 0},           {"xb", 0x02},     {"a \n", 0x80},  {"0\n2\n9", 0x01},
        {"A\nZ", 0x04},           {".\n_\n-\n:", 0x78}, {"q", 0x02}, {"1\n\nA\r\n", 0x04},
    };
    for (const Case& c : cases) {
        std::string labels = c.labels;
        // Without this step the last character of "A\r" would be the CR, and the upper-case bit
        // would not be set.
        DealLineFeed(labels);
        CharacterFlag flag;
        ClassificationLoader::SetCharacterFlag(labels, flag);
        EXPECT_EQ(flag.GetValue(), c.word) << c.labels;
    }
    CharacterFlag lower;
    lower.SetLowcase();
    EXPECT_TRUE(lower.IsOnlyLowcase());
    EXPECT_FALSE(lower.HasSpecial());
    lower.SetColon();
    EXPECT_FALSE(lower.IsOnlyLowcase());
    EXPECT_TRUE(lower.HasSpecial());
    EXPECT_EQ(ClassificationLoader::GetLabelStr("0\n1\n\nA"), "01A");
}

TEST(DealLineFeed, NormalisesEveryLineEnd)
{
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"a\nb", "a\nb"}, {"a\r\nb\r\n", "a\nb\n"}, {"a\rb\r", "a\nb\n"}, {"", ""}, {"a\r\rb\n", "ab\n"}};
    // In "a\r\rb\n" the LF at the end is enough to have both CRs removed, so no line break is left
    // between a and b.
    for (const Case& c : cases) {
        std::string text = c.in;
        DealLineFeed(text);
        EXPECT_EQ(text, c.out);
    }
}

TEST_F(ClassifierPool, NetworkFromMemoryRanksTheValuesInFrontOfTheSoftmax)
{
    ASSERT_TRUE(FKW_PoolIsEmpty());
    ASSERT_EQ(FKW_CreateNetModel("bias", fullyConnectedNet(3), "P\nQ\nR", biasOnlyWeights({1, 2, -1}), 1), 0);
    EXPECT_FALSE(FKW_PoolIsEmpty());
    // The cubes of 1 and 2 add up to 9, so Q gets 8 / 9 and P 1 / 9 of 100. The output of -1 is
    // not in the sum and scores -1 / 9 of 100.
    expectScores(predict("bias", 0, -1, greyImage(0)), {{"Q", 88.888885f}, {"P", 11.111111f}, {"R", -11.111111f}});

    ASSERT_EQ(FKW_CreateNetModel("four", fullyConnectedNet(4), "A\nB\nC\nD", biasOnlyWeights({3, 1.5f, 0.5f, -2}), 1), 0);
    // The positive cubes are 27, 3.375 and 0.125, with the sum 30.5. A scores 27 / 30.5 * 100 =
    // 88.52, and D scores -8 / 30.5 * 100 = -26.23.
    expectScores(predict("four", 0, -1, greyImage(0)),
                 {{"A", 88.52459f}, {"B", 11.06557f}, {"C", 0.4098361f}, {"D", -26.22951f}});

    // The first output is the mean pixel, the second a constant 100: the
    // image reaches the network unscaled, resized from any size to 32 x 32.
    ASSERT_EQ(FKW_CreateNetModel("mean", fullyConnectedNet(2), "M\r\nK\r\n",
                                 fullyConnectedWeights({1.0f / 1024, 0}, {0, 100}), 1), 0);
    // A mean of 200 against the constant 100 is a ratio of 2, so the cubes stand 8 to 1. In the
    // next check both outputs are 100 and share the score equally.
    expectScores(predict("mean", 0, -1, greyImage(200, 50)), {{"M", 88.888885f}, {"K", 11.111111f}});
    expectScores(predict("mean", 0, -1, greyImage(100, 20)), {{"M", 50.0f}, {"K", 50.0f}});
}

TEST_F(ClassifierPool, WeightlessPoolingNetworkAndLabelGaps)
{
    ASSERT_EQ(FKW_CreateNetModel("pool", kPoolingNet, "P\nQ\nR", "", 1), 0);
    VTMatrix colour(cv::Mat(32, 32, CV_8UC3, cv::Scalar(2, 1, 0)));
    // Global averaging turns the channels into the outputs 2, 1 and 0. P on top also shows that
    // the channels reach the network in their stored order.
    expectScores(predict("pool", 0, -1, colour), {{"P", 88.888885f}, {"Q", 11.111111f}, {"R", 0.0f}});

    // An empty label line and an output past the last label are dropped.
    ASSERT_EQ(FKW_CreateNetModel("gaps", kPoolingNet, "P\n", "", 1), 0);
    VTMatrix third(cv::Mat(32, 32, CV_8UC3, cv::Scalar(1, 1, 2)));
    // P scores 1 / (1 + 1 + 8) * 100 = 10. It would be 100 if the dropped outputs were left out of
    // the sum.
    expectScores(predict("gaps", 0, -1, third), {{"P", 10.0f}});

    // Nothing positive: every score is 0 instead of a division by zero.
    VTMatrix black(cv::Mat(32, 32, CV_8UC3, cv::Scalar(0, 0, 0)));
    PredictResultList results = predict("pool", 0, -1, black);
    ASSERT_EQ(results.size(), 3u);
    for (const auto& entry : results)
        EXPECT_EQ(entry.second, 0.0f) << entry.first;
}

TEST_F(ClassifierPool, AssistModelsJoinTheirBaseByName)
{
    const std::string net = fullyConnectedNet(2);
    ASSERT_EQ(FKW_CreateNetModel("X", net, "0\n1", biasOnlyWeights({1, 2}), 4), 0);
    // The 99 is ignored: an assist gets as many networks as its base has copies, here 4.
    ASSERT_EQ(FKW_CreateNetModel("X_Assist_1", net, "a\nb", biasOnlyWeights({2, 1}), 99), 0);
    ASSERT_EQ(FKW_CreateNetModel("X_Assist_2", net, "K\n-", biasOnlyWeights({1, 3}), 1), 0);
    // This name starts with the marker and so has no base part. The next one names a base Y that
    // was not created. Both become models of their own.
    ASSERT_EQ(FKW_CreateNetModel("_Assist_X", net, "a\nb", biasOnlyWeights({2, 1}), 1), 0);
    ASSERT_EQ(FKW_CreateNetModel("Y_Assist_1", net, "a\nb", biasOnlyWeights({2, 1}), 1), 0);
    ASSERT_EQ(FKW_CreateNetModel("X_Assist_1_Assist_Z", net, "a\nb", biasOnlyWeights({2, 1}), 1), 0);

    EXPECT_TRUE(FKW_IsNetModeNull("X_Assist_1"));
    EXPECT_TRUE(FKW_IsNetModeNull("X_Assist_2"));
    EXPECT_FALSE(FKW_IsNetModeNull("_Assist_X"));
    EXPECT_FALSE(FKW_IsNetModeNull("Y_Assist_1"));
    // Its base X_Assist_1 is no model of its own, so it stands alone.
    EXPECT_FALSE(FKW_IsNetModeNull("X_Assist_1_Assist_Z"));

    NetModelInfo* x = FKW_GetNetModelInfoByName("X");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->copyCount, 4);
    ASSERT_EQ(x->groups.size(), 4u);
    // Two assists joined, and each of the four groups must hold its own copy of both.
    for (const NetGroup& group : x->groups)
        EXPECT_EQ(group.assistNets.size(), 2u);
    EXPECT_EQ(x->assistLabelStrings, (std::vector<std::string>{"ab", "K-"}));
    // The digit 0 sets the number bit, while 1 sets nothing. Below, K and the minus sign give 0x04
    // + 0x20 = 0x24, and index 2 is past the last assist.
    EXPECT_EQ(FKW_GetNetModeInfoCharacterFlag(x).GetValue(), 0x01u);
    EXPECT_EQ(FKW_GetModelCharacterFlag(x, 0).GetValue(), 0x02u);
    EXPECT_EQ(FKW_GetModelCharacterFlag(x, 1).GetValue(), 0x24u);
    EXPECT_EQ(FKW_GetModelCharacterFlag(x, 2).GetValue(), 0u);
    EXPECT_EQ(FKW_GetModelCharacterFlag(nullptr, -1).GetValue(), 0u);

    // Selector 5 wraps to group 1 of 4. The winner is the label with the larger bias: "1" in the
    // main network, "a" in the first assist and "-" in the second.
    EXPECT_EQ(predict("X", 5, -1, greyImage(9))[0].first, "1");
    EXPECT_EQ(predict("X", 5, 0, greyImage(9))[0].first, "a");
    EXPECT_EQ(predict("X", 3, 1, greyImage(9))[0].first, "-");
    // There is no third assist. That is not an error; the call returns 0 and adds nothing.
    EXPECT_TRUE(predict("X", 0, 2, greyImage(9)).empty());
}

TEST_F(ClassifierPool, FewerCopiesThanAskedErasesTheModel)
{
    ASSERT_EQ(FKW_CreateNetModel("M", fullyConnectedNet(2), "0\n2", biasOnlyWeights({1, 2}), 2), 0);
    NetModelInfo* record = FKW_GetNetModelInfoByName("M");
    EXPECT_EQ(FKW_IsExistNetModel("M", 2), 1);
    EXPECT_EQ(FKW_IsExistNetModel("M", 1), 1);
    // Two copies satisfied the requests for 2 and 1, but not this one for 4, which removes the
    // model as a side effect.
    EXPECT_EQ(FKW_IsExistNetModel("M", 4), 0);
    EXPECT_TRUE(FKW_IsNetModeNull("M"));
    EXPECT_TRUE(FKW_PoolIsEmpty());
    EXPECT_EQ(FKW_IsExistNetModel("M", 1), 0);
    // A recogniser still holding the erased record gets nothing back.
    PredictResultList results{{"kept", 1.0f}};
    VTMatrix image = greyImage(1);
    // The record pointer is stale by now. The loader compares it with the registered addresses
    // without reading through it, finds no match and leaves the list as it was.
    EXPECT_EQ(FKW_PreDictMat(record, 0, -1, &image, results), 0);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(FKW_GetModelCharacterFlag(record, -1).GetValue(), 0u);
}

TEST_F(ClassifierPool, BrokenModelsLeaveNoRecordAndErrorsAreReturned)
{
    // The description does not parse, so the build fails before the registry is touched, and no
    // empty record appears under the name.
    EXPECT_NE(FKW_CreateNetModel("bad", "layer { this is not a network", "A", "", 2), 0);
    EXPECT_TRUE(FKW_IsNetModeNull("bad"));
    EXPECT_EQ(FKW_IsExistNetModel("bad", 1), 0);
    EXPECT_TRUE(FKW_PoolIsEmpty());
    // A weights file cut short.
    const std::string weights = biasOnlyWeights({1, 2});
    EXPECT_NE(FKW_CreateNetModel("bad", fullyConnectedNet(2), "A\nB", weights.substr(0, weights.size() / 2), 1), 0);
    EXPECT_TRUE(FKW_IsNetModeNull("bad"));

    // A failed rebuild keeps the working model as it was.
    ASSERT_EQ(FKW_CreateNetModel("good", fullyConnectedNet(2), "A\nB", biasOnlyWeights({1, 2}), 2), 0);
    // The failed call asks for 3 copies and lower-case labels. The checks below expect 2 copies
    // and the upper-case bit 0x04, which shows that nothing of it was stored.
    EXPECT_NE(FKW_CreateNetModel("good", "garbage {", "a\nb", "", 3), 0);
    EXPECT_NE(FKW_CreateNetModel("good_Assist_1", "garbage {", "a\nb", "", 1), 0);
    NetModelInfo* good = FKW_GetNetModelInfoByName("good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->copyCount, 2);
    EXPECT_EQ(FKW_GetNetModeInfoCharacterFlag(good).GetValue(), 0x04u);
    // The failed assist must leave neither a label string nor a network, since the two lists are
    // indexed together.
    EXPECT_TRUE(good->assistLabelStrings.empty());
    EXPECT_TRUE(good->groups[0].assistNets.empty());

    // An image the network cannot take: an error code, the list untouched.
    PredictResultList results{{"kept", 1.0f}};
    // A 16-bit image is passed on to the network library and fails there, while the empty one
    // below is refused by DNNPredict before the network runs.
    VTMatrix deep(cv::Mat(32, 32, CV_16UC1, cv::Scalar(5)));
    EXPECT_NE(FKW_PreDictMat(good, 0, -1, &deep, results), 0);
    VTMatrix empty;
    EXPECT_NE(FKW_PreDictMat(good, 1, -1, &empty, results), 0);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].first, "kept");
    // The net's lock was released: it still predicts.
    EXPECT_EQ(predict("good", 0, -1, greyImage(3))[0].first, "B");
}

TEST_F(ClassifierPool, FilterFilesWithEitherLineEnd)
{
    testsupport::TempDir dir("filters");
    // The cases pair LF with CR LF files. They also check that spaces and tabs are skipped, that
    // an include section wins over an earlier exclude section, and that characters without a
    // heading are excluded. The characters are listed in sorted order because they are read back
    // from a std::set.
    struct Case {
        const char* text;
        bool include;
        std::string chars;
    } cases[] = {
        {"exclude\n0O\n", false, "0O"},
        {"exclude\r\n0O\r\n", false, "0O"},
        {"include\n01234 56789\n", true, "0123456789"},
        {"include\r\n01234 56789\r\n", true, "0123456789"},
        {"exclude\nAB\ninclude\n\t7\n", true, "7"},
        {"exclude\r\nAB\r\ninclude\r\n7\r\n", true, "7"},
        {"Q\n", false, "Q"},
    };
    const std::string path = dir.File("filter.txt");
    for (const Case& c : cases) {
        writeFile(path, c.text);
        // The same name is used for each case, so a list that was merged instead of replaced would
        // show characters of an earlier case.
        ASSERT_EQ(FKW_AddFilterCharList("model", path.c_str()), 0);
        const FilterCharList* list = FKW_GetFilterCharList("model");
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->first, c.include) << c.text;
        EXPECT_EQ(std::string(list->second.begin(), list->second.end()), c.chars) << c.text;
    }
    EXPECT_EQ(FKW_GetFilterCharList("other"), nullptr);
    // An unreadable file is an error and keeps the list stored before.
    EXPECT_EQ(FKW_AddFilterCharList("model", dir.File("missing.txt").c_str()), EC_FILE_NOT_FOUND);
    ASSERT_NE(FKW_GetFilterCharList("model"), nullptr);
    // Q comes from the last case in the table, the list that the failed load had to leave in
    // place.
    EXPECT_EQ(FKW_GetFilterCharList("model")->second.count('Q'), 1u);
    EXPECT_EQ(FKW_AddFilterCharList("fresh", dir.File("missing.txt").c_str()), EC_FILE_NOT_FOUND);
    EXPECT_EQ(FKW_GetFilterCharList("fresh"), nullptr);
}

TEST_F(ClassifierPool, ThreadsOnCopiesGiveTheScoresOfOneThread)
{
    // The outputs are the mean pixel, half of it plus 20, and a constant 60, so the ranking
    // changes with the image. At 0 they are 0, 20 and 60 and C leads; at 228 they are 228, 134 and
    // 60 and A leads.
    ASSERT_EQ(FKW_CreateNetModel("T", fullyConnectedNet(3), "A\nB\nC",
                                 fullyConnectedWeights({1.0f / 1024, 0.5f / 1024, 0}, {0, 20, 60}), 4), 0);
    // Eight threads on four copies put two threads on each copy, for example 0 and 4 on group 0.
    // This tests parallel runs as well as the lock within a network.
    const int kThreads = 8;
    const int kRounds = 20;
    std::vector<PredictResultList> single;
    for (int r = 0; r < kRounds; ++r)
        single.push_back(predict("T", 0, -1, greyImage(r * 12)));

    // Sized before the threads start, so the outer vector does not reallocate and each thread
    // appends to its own element without a lock.
    std::vector<std::vector<PredictResultList>> perThread(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &perThread] {
            const NetModelInfo* record = FKW_GetNetModelInfoByName("T");
            for (int r = 0; r < kRounds; ++r) {
                VTMatrix image = greyImage(r * 12);
                PredictResultList results;
                FKW_PreDictMat(record, t, -1, &image, results);
                perThread[t].push_back(results);
            }
        });
    // The lists are compared after the join, when no thread writes to them any more.
    for (std::thread& thread : threads)
        thread.join();
    // The scores must match exactly, without a tolerance, because the copies were built from the
    // same weights.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(perThread[t], single) << "thread " << t;
}

TEST_F(ClassifierPool, ReleaseEmptiesThePool)
{
    ASSERT_EQ(FKW_CreateNetModel("R", kPoolingNet, "P\nQ\nR", "", 1), 0);
    ClassificationLoader* before = FKW_GetClassificationInstance();
    EXPECT_FALSE(before->PoolIsEmpty());
    // This deletes the loader that before points to, so the pointer is not used again. The checks
    // below go through the FKW functions, which create a fresh loader.
    ClassificationLoader::ReleaseClassificationLoader();
    EXPECT_TRUE(FKW_PoolIsEmpty());
    EXPECT_TRUE(FKW_IsNetModeNull("R"));
}
