#include "core/nodeconfig/refusal.h"
#include "core/nodeconfig/variable_name.h"

#include <gtest/gtest.h>

#include <string>

namespace busmason::nodeconfig {
namespace {

TEST(VariableName, AcceptsIecIdentifiersOnly) {
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"Motor1", true},
        {"x", true},
        {"in_1_a", true},
        {std::string(34, 'a'), true},
        {"", false},
        {std::string(35, 'a'), false}, // the I/O map would lose the terminating zero
        {"1st", false},
        {"a__b", false},
        {"__a", false},
        {"a_", false},
        {"_", false},
        // The export file declares every name after "ch0_" or "ch1_".
        {"_start", false},
        {"_1", false},
        {"two words", false},
        {"a-b", false},
        {"a.b", false},
        {"<x>", false},
        {"caf\xC3\xA9", false}, // letters are ASCII letters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(!variableNameProblem("ch0_", c.name), c.valid);
        EXPECT_EQ(!variableNameProblem("", c.name), c.valid);
        // The load's quick check agrees with the full one.
        for (const char* prefix : {"", "ch0_", "x_", "_p", "a__", "9"}) {
            EXPECT_EQ(isDeclarableName(prefix, c.name), !declaredNameProblem(prefix, c.name))
                << prefix;
        }
    }
}

TEST(VariableName, PrefixAndNameAreCheckedAsTheDeclaredIdentifier) {
    struct Case {
        std::string prefix;
        std::string name;
        /// Part of the reason, or empty when the name is accepted.
        std::string problem;
    };
    const Case cases[] = {
        {"ch0_", "INT", ""},
        {"", "Motor", ""},
        {"", "INT", "declared as 'INT', an IEC 61131-3 keyword"},
        {"", "int", "declared as 'int', an IEC 61131-3 keyword"},
        {"", "End_Var", "keyword"},
        {"", "AT", "keyword"},
        {"", "ton", "keyword"},
        {"", "Real_To_Int", "keyword"},
        {"", "TIME_OF_DAY_TO_DATE_AND_TIME", "keyword"},
        {"", "WORD_BCD_TO_UINT", "keyword"},
        {"", "TO_DINT", "keyword"},
        {"", "Atan2", "keyword"},
        {"", "Atan3", ""},
        {"ch0_", "var_3_5", ""},
        {"", "CTU_UDINT", "keyword"},
        {"", "INT_TO_MOTOR", ""},
        {"", "VARIABLE", ""},
        {"END_", "VAR", "declared as 'END_VAR'"},
        {"VAR", "_GLOBAL", "begins with \"_\""},
        {"x", "_a", "begins with \"_\""},
        {"ch0__", "a", "variable prefix 'ch0__' holds \"__\""},
        {"1x", "a", "variable prefix '1x' does not begin"},
        {"a-", "b", "variable prefix 'a-' holds a character"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix + "|" + c.name);
        const auto problem = variableNameProblem(c.prefix, c.name);
        EXPECT_EQ(isDeclarableName(c.prefix, c.name), !declaredNameProblem(c.prefix, c.name));
        if (c.problem.empty()) {
            EXPECT_FALSE(problem) << *problem;
        } else {
            ASSERT_TRUE(problem);
            EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
        }
    }
}

TEST(VariableName, PrefixIsEmptyOrBeginsAnIdentifier) {
    struct Case {
        std::string prefix;
        bool valid;
    };
    for (const Case& c :
         {Case{"", true}, Case{"ch0_", true}, Case{"_", true}, Case{"plc", true},
          Case{"P1_x_", true}, Case{"__", false}, Case{"a__", false}, Case{"0_", false},
          Case{"ch 0", false}, Case{"ch0-", false}, Case{"\xC3\xA9_", false}}) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(!prefixProblem(c.prefix), c.valid);
    }
}

TEST(VariableName, DeclarationNamesAreIdentifiersThatAreNoKeywords) {
    for (const char* ok : {"ch0_Motor", "_MAIN", "_12V7", "ch1_a_b"}) {
        EXPECT_FALSE(declarationProblem(ok)) << ok;
    }
    for (const char* bad : {"ch0__abc", "ch0_", "INT", "Bool", "1a", "a b", ""}) {
        EXPECT_TRUE(declarationProblem(bad)) << bad;
    }
}

TEST(VariableName, RefusalCarriesTheMessageKey) {
    try {
        requireValidVariableName("ch0_", "9lives");
        FAIL() << "no refusal";
    } catch (const RefusedError& e) {
        EXPECT_EQ(e.key(), kValueNotAllowed);
        EXPECT_NE(std::string(e.what()).find("'9lives'"), std::string::npos) << e.what();
    }
    EXPECT_NO_THROW(requireValidVariableName("ch0_", "lives9"));
    EXPECT_THROW(requireValidPrefix("9"), RefusedError);
    EXPECT_NO_THROW(requireValidPrefix(""));
}

} // namespace
} // namespace busmason::nodeconfig
