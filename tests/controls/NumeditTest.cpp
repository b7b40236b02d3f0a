// TNumEdit: the forms SetValue writes, key filtering, and the checks when the focus leaves.
// The widgets run offscreen; messages are caught by replacing NumEditMessageHook().

#include "Numedit.h"

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class NumEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cases are written with the point; the comma has a test of its own.
        savedLocale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        savedHook_ = NumEditMessageHook();
        NumEditMessageHook() = [this](QWidget* field, const QString& text) {
            messages_.push_back(text);
            messageFields_.push_back(field);
        };
        window_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window_.get());
        for (auto*& f : fields_) {
            f = new TNumEdit(window_.get());
            layout->addWidget(f);
        }
        window_->show();
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void TearDown() override {
        window_.reset();
        NumEditMessageHook() = savedHook_;
        QLocale::setDefault(savedLocale_);
    }

    // Puts the focus into a field, and forgets the messages so far.
    void Focus(TNumEdit* f) {
        f->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(f->hasFocus());
        messages_.clear();
        messageFields_.clear();
    }

    std::unique_ptr<QWidget> window_;
    TNumEdit* fields_[3] = {};
    QStringList messages_;
    QList<QWidget*> messageFields_;

private:
    std::function<void(QWidget*, const QString&)> savedHook_;
    QLocale savedLocale_;
};

TEST_F(NumEditTest, NewFieldDefaults) {
    TNumEdit* f = fields_[0];
    EXPECT_EQ(f->Decimals(), 0);
    EXPECT_EQ(f->Min(), 0);
    EXPECT_EQ(f->Max(), 10);
    EXPECT_FALSE(f->IntegerEdit());
    EXPECT_EQ(f->text(), "0");
    EXPECT_EQ(f->sizeHint().width(), 80);
    f->SetDecimals(-3);
    EXPECT_EQ(f->Decimals(), 0);
    f->SetDecimals(40);
    EXPECT_EQ(f->Decimals(), 15);
    EXPECT_EQ(f->property("Decimals").toInt(), 15);
}

TEST_F(NumEditTest, SetValueForms) {
    struct Case {
        double x;
        int decimals;
        bool integerEdit;
        const char* text;
    };
    // Hand-worked: P = decimals + 2 significant digits.
    const Case cases[] = {
        {15, 0, true, "15"},                // TX_H
        {15.6, 0, true, "16"},              // whole number, rounded
        {20, 1, false, "20.0"},             // one decimal always shown
        {20, 1, true, "20"},                // whole numbers win over Decimals
        {0.0000002, 0, false, "2.0E-7"},    // below 1e-6: exponent form, P = 2
        {1.2968, 3, false, "1.2968"},       // general form, P = 5
        {0.00002, 2, false, "2E-5"},        // general form below 0.0001
        {0.00012, 3, false, "0.00012"},     // general form, still fixed
        {1234567, 3, false, "1.2346E+006"}, // above 1e6: 5 digits, exponent padded to 3
        {-2500000, 1, false, "-2.50E+6"},   // P = 3 digits; exponent padded to 1
        {9999999, 2, false, "1.000E+07"},   // P = 4: 9.999999 rounds up to 10.00
        {320, 3, false, "320"},
        {7.5, 3, false, "7.5"},
        {1.333, 3, false, "1.333"},
        {123456, 2, false, "1.235E5"}, // 6 digits before the point > P = 4
        {0, 0, false, "0"},            // 0 never takes the exponent form
        {0, 1, false, "0.0"},
        {0, 3, false, "0"},
        {2.5, 0, false, "3"}, // an exact half rounds away from zero
        {-2.5, 0, false, "-3"},
        {0.125, 1, false, "0.1"},     // 0.125 to one decimal: next digit 2, down
        {0.375, 1, false, "0.4"},     // next digit 7, up
        {999.96, 1, false, "1000.0"}, // carry into a new digit
    };
    TNumEdit* f = fields_[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.x << " decimals " << c.decimals << " whole " << c.integerEdit);
        f->SetDecimals(c.decimals);
        f->SetEditType(c.integerEdit);
        f->SetValue(c.x);
        EXPECT_EQ(f->text().toStdString(), c.text);
    }
}

TEST_F(NumEditTest, TypingKeepsOnlyNumberCharacters) {
    struct Case {
        const char* typed;
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"1,5", "1,5", 1.5},    // the comma is a decimal separator too, never swallowed
        {"12abc3", "123", 123}, // letters are swallowed
        {"1e3", "1e3", 1000},   // exponent notation can be typed
        {"-2.5E-1", "-2.5E-1", -0.25}, {"4 2", "42", 42}, // blanks are swallowed
        {"x", "", std::nullopt},
    };
    TNumEdit* f = fields_[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Focus(f);
        f->setText("");
        QTest::keyClicks(f, c.typed);
        EXPECT_EQ(f->text().toStdString(), c.text);
        EXPECT_EQ(ParseNumEditText(f->text()), c.value);
    }
    // Control characters typed with Ctrl never reach the text: Ctrl+Z does not undo and
    // Ctrl+A does not select.
    f->setText("");
    QTest::keyClicks(f, "12");
    QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(f->text(), "12");
    EXPECT_EQ(f->selectedText(), "");
    QTest::keyClick(f, Qt::Key_Backspace);
    EXPECT_EQ(f->text(), "1");
}

TEST_F(NumEditTest, TextThatIsNotANumberKeepsTheFocus) {
    const char* texts[] = {"-", "+", "1e", "12a", "", "1.2.3"};
    TNumEdit* f = fields_[0];
    f->SetMaxValue(1e9);
    f->SetMinValue(-1e9);
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        Focus(f);
        f->setText(t);
        QTest::keyClick(f, Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_EQ(messages_.size(), 1);
        EXPECT_EQ(messages_[0], QString("'%1' is not a valid numeric input.").arg(t));
        EXPECT_EQ(messageFields_[0], f);
        EXPECT_TRUE(f->hasFocus());
        EXPECT_EQ(f->text(), t); // never corrected
    }
}

TEST_F(NumEditTest, ValueOutsideTheLimitsKeepsTheFocus) {
    struct Case {
        double min, max;
        bool integerEdit;
        const char* text;
        const char* message; // empty: accepted, the focus moves on
    };
    const Case cases[] = {
        {0.7, 30, false, "0.5", "Value must be between 0.7 and 30"}, // FREQ
        {0.7, 30, false, "30.0001", "Value must be between 0.7 and 30"},
        {0.1, 10000, false, "0.05", "Value must be between 0.1 and 10000"}, // Kfact
        {0.7, 30, false, "0.7", ""},                                        // limits are accepted
        {0.7, 30, false, "3e1", ""},
        {0, 1000, false, "-0", ""},
        // A mast height (whole metres) refuses a fraction; out of range it says so first.
        {0, 30, true, "12.5", "Value must be a whole number between 0 and 30"},
        {0, 30, true, "45.5", "Value must be between 0 and 30"},
        {0, 30, true, "12.0", ""},
    };
    TNumEdit* f = fields_[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        f->SetMinValue(c.min);
        f->SetMaxValue(c.max);
        f->SetEditType(c.integerEdit);
        Focus(f);
        f->setText(c.text);
        QTest::keyClick(f, Qt::Key_Tab);
        QApplication::processEvents();
        if (*c.message) {
            ASSERT_EQ(messages_.size(), 1);
            EXPECT_EQ(messages_[0], c.message);
            EXPECT_TRUE(f->hasFocus());
            EXPECT_EQ(f->selectedText(), c.text);
        } else {
            EXPECT_TRUE(messages_.isEmpty());
            EXPECT_TRUE(fields_[1]->hasFocus());
        }
        QString message;
        EXPECT_EQ(f->CheckValue(&message), *c.message == 0);
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(NumEditTest, TwoWrongFieldsDoNotPassTheFocusBackAndForth) {
    TNumEdit* a = fields_[0];
    TNumEdit* b = fields_[1];
    a->setText("abc");
    b->setText("99");
    Focus(a);
    QTest::keyClick(a, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_EQ(messageFields_[0], a);
    EXPECT_TRUE(a->hasFocus());
}

TEST_F(NumEditTest, EnterChecksInPlace) {
    TNumEdit* f = fields_[0];
    int accepted = 0;
    QObject::connect(f, &TNumEdit::exitAccepted, [&accepted] { ++accepted; });
    Focus(f);
    f->setText("11");
    QTest::keyClick(f, Qt::Key_Return);
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_EQ(messages_[0], "Value must be between 0 and 10");
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(f->selectedText(), "11");
    f->setText("10");
    QTest::keyClick(f, Qt::Key_Enter);
    EXPECT_EQ(messages_.size(), 1);
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(f->hasFocus());
}

TEST_F(NumEditTest, UpAndDownMoveTheFocus) {
    TNumEdit* middle = fields_[1];
    middle->setText("5");
    Focus(middle);
    QTest::keyClick(middle, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_TRUE(fields_[0]->hasFocus());
    Focus(middle);
    QTest::keyClick(middle, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_TRUE(fields_[2]->hasFocus());
    EXPECT_EQ(middle->text(), "5");
    EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(NumEditTest, EscapeUndoesTheLastEdit) {
    TNumEdit* f = fields_[0];
    Focus(f);
    f->setText("15");
    f->end(false);
    QTest::keyClicks(f, "7");
    ASSERT_EQ(f->text(), "157");
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_EQ(f->text(), "15");
    EXPECT_EQ(f->selectedText(), "15");
}

TEST_F(NumEditTest, TheLocalesDecimalSeparator) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(NumEditDecimalSeparator(), u',');
    TNumEdit* f = fields_[0];
    // The forms of SetValue with the comma in place of the point.
    struct Form {
        double x;
        int decimals;
        const char* text;
    };
    const Form forms[] = {
        {1.2968, 3, "1,2968"}, {20, 1, "20,0"}, {0.0000002, 0, "2,0E-7"}, {320, 3, "320"}};
    for (const Form& c : forms) {
        SCOPED_TRACE(c.text);
        f->SetDecimals(c.decimals);
        f->SetValue(c.x);
        EXPECT_EQ(f->text().toStdString(), c.text);
    }
    // Typing: the comma is the separator, and a typed point means the same.
    struct Typed {
        const char* typed;
        const char* text;
        std::optional<double> value;
    };
    const Typed typed[] = {{"1,5", "1,5", 1.5}, {"1.5", "1.5", 1.5}, {"2,5e-1", "2,5e-1", 0.25}};
    for (const Typed& c : typed) {
        SCOPED_TRACE(c.typed);
        Focus(f);
        f->setText("");
        QTest::keyClicks(f, c.typed);
        EXPECT_EQ(f->text().toStdString(), c.text);
        EXPECT_EQ(f->TextValue(), c.value);
    }
    // Two separators make no number; the limits are written with the comma.
    f->SetMinValue(0.7);
    f->SetMaxValue(30);
    struct Left {
        const char* text;
        const char* message;
    };
    const Left left[] = {{"1.000,5", "'1.000,5' is not a valid numeric input."},
                         {"0,5", "Value must be between 0,7 and 30"},
                         {"0.5", "Value must be between 0,7 and 30"}};
    for (const Left& c : left) {
        SCOPED_TRACE(c.text);
        Focus(f);
        f->setText(c.text);
        QTest::keyClick(f, Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_EQ(messages_.size(), 1);
        EXPECT_EQ(messages_[0], c.message);
        EXPECT_TRUE(f->hasFocus());
    }
}

// A comma typed where the locale writes the point (or a point where it writes the comma) is
// the decimal separator: the value read is the number the user meant, never the digits run
// together ("2,4" GHz was read as 24 GHz and accepted, "1,5" dBi as 15). No field takes a
// thousands separator.
TEST_F(NumEditTest, PointAndCommaAreBothTheDecimalSeparator) {
    struct Case {
        const char* typed;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"2,4", 2.4},     {"2.4", 2.4},   {"1,5", 1.5},   {",5", 0.5},
        {"-0,25", -0.25}, {"1,5e2", 150}, {"1,000", 1.0}, {"30,", 30},
        {"1,000.5", {}},  {"1.2,3", {}},  {",", {}},      {"1,,5", {}},
    };
    const QLocale pointLocale(QLocale::English, QLocale::UnitedKingdom);
    const QLocale commaLocale(QLocale::German, QLocale::Germany);
    TNumEdit* f = fields_[0];
    f->SetMinValue(-1e9);
    f->SetMaxValue(1e9);
    for (const QLocale& locale : {pointLocale, commaLocale}) {
        QLocale::setDefault(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << locale.name().toStdString() << " " << c.typed);
            Focus(f);
            f->setText("");
            QTest::keyClicks(f, c.typed);
            EXPECT_EQ(f->text().toStdString(), c.typed); // nothing swallowed
            EXPECT_EQ(f->TextValue(), c.value);
            EXPECT_EQ(f->CheckValue(), c.value.has_value());
            if (c.value) {
                messages_.clear();
                EXPECT_EQ(f->GetValue(), *c.value);
                EXPECT_TRUE(messages_.isEmpty());
            }
        }
    }
    // The frequency field's limits hold for what the text means: "2,4" passes, "0,5" is
    // below 0.7 (read without its comma it would have been 5 and passed).
    QLocale::setDefault(pointLocale);
    f->SetMinValue(0.7);
    f->SetMaxValue(30);
    f->setText("0,5");
    QString message;
    EXPECT_FALSE(f->CheckValue(&message));
    EXPECT_EQ(message, "Value must be between 0.7 and 30");
    f->setText("45,5"); // 455 before
    EXPECT_FALSE(f->CheckValue(&message));
    f->setText("2,4");
    EXPECT_TRUE(f->CheckValue());
}

TEST_F(NumEditTest, ReadingTheValue) {
    struct Case {
        const char* text;
        double value;
        bool message;
    };
    const Case cases[] = {
        {"1e3", 1000, false}, {".5", 0.5, false}, {"+7", 7, false},
        {"50", 50, false},    {"1e999", 0, true}, {"12a", 0, true},
    };
    TNumEdit* f = fields_[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        f->setText(c.text);
        messages_.clear();
        EXPECT_EQ(f->GetValue(), c.value); // not compared with Min and Max
        EXPECT_EQ(messages_.size(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(f->selectedText(), c.text);
            EXPECT_TRUE(f->hasFocus());
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
