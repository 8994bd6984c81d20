/*
 * Reads the language key table's built-in captions and combo entries and converts them from UTF-8
 * to Qt strings.
 */
#include "BuiltInTexts.h"

QString BuiltInCaption(TLangForm AForm, const std::string& AName) {
    const char* text = DefaultCaption(AForm, AName);
    return text ? QString::fromUtf8(text) : QString();
}

QStringList BuiltInItems(TLangForm AForm, const std::string& AName) {
    QStringList items;
    // Every row matching both the window and the name appends its items, in table order.
    for (const TComboDefault& c : ComboDefaults())
        if (c.Form == AForm && AName == c.Name)
            for (const char* item : c.Items)
                items << QString::fromUtf8(item);
    return items;
}
