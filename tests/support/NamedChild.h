#pragma once

#include <QObject>
#include <QString>

// The child of root with that object name and type; a test that asks for a
// widget the window does not have stops there.
template <typename T>
T* namedChild(QObject* root, const char* name)
{
    T* child = root->findChild<T*>(QString::fromLatin1(name));
    if (!child)
        qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return child;
}
