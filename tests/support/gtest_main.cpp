#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    // --database=postgres: the records servers the tests start keep their data in the PostgreSQL test
    // cluster (serixserverprocess.h).
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--database=postgres") == 0)
            ::setenv("SX_TEST_DATABASE", "postgres", 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
