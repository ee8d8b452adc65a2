// The library search field's state: what the field shows, the one pending search of a pause,
// and the two-way sync with the window's search text. An edit is sent 300 ms after the last one;
// a search text set elsewhere shows in the field unless the user is typing in it; a cleared
// search text empties the field and drops what was about to be sent.
//
//   GlobalSearchBarState {
//       id: search
//       scope: Shell.scope
//       focused: field.activeFocus
//       onTextReplaced: { field.text = search.text; field.cursorPosition = field.length }
//   }
//   TextField { id: field; onTextEdited: search.edit(text) }
#pragma once

#include "core/navigation/search_focus_node.h"
#include <QObject>
#include <QQuickItem>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class AppScope;
Q_MOC_INCLUDE("core/providers/app_scope.h")

Q_MOC_INCLUDE("core/navigation/search_focus_node.h")

class GlobalSearchBarState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // What the field shows.
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    // Whether the field has the keyboard focus: then a search text set elsewhere waits.
    Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged)
    // Whether the field is on screen; a pause that ends while it is not sends nothing.
    Q_PROPERTY(bool fieldShown READ fieldShown WRITE setFieldShown NOTIFY fieldShownChanged)
    Q_PROPERTY(bool searchPending READ searchPending NOTIFY searchPendingChanged)
    // The window's search focus target, which the field attaches itself to.
    Q_PROPERTY(SearchFocusNode *focusNode READ focusNode NOTIFY scopeChanged)

public:
    static constexpr int kPauseMs = 300;

    explicit GlobalSearchBarState(QObject *parent = nullptr);
    ~GlobalSearchBarState() override;

    void classBegin() override {}
    void componentComplete() override;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    const QString &text() const { return m_text; }
    bool focused() const { return m_focused; }
    void setFocused(bool focused);
    bool fieldShown() const { return m_fieldShown; }
    void setFieldShown(bool shown);
    bool searchPending() const { return m_pause.isActive(); }
    SearchFocusNode *focusNode() const;

    // Every edit of the field, typed or cleared: restarts the pause with this text.
    Q_INVOKABLE void edit(const QString &text);
    // The clear button: the field empties at once, the search text after the pause.
    Q_INVOKABLE void clear();
    // The field's width for the width it is offered (a negative offer counts as unbounded).
    Q_INVOKABLE static double widthFor(double offered);

signals:
    void scopeChanged();
    void textChanged();
    void focusedChanged();
    void fieldShownChanged();
    void searchPendingChanged();
    // The field must show `text` with the caret at its end (a change from outside).
    void textReplaced();

private:
    void attach();
    void followSearchText();
    void setText(const QString &text, bool fromOutside);
    void cancelPause();
    void send();

    QPointer<AppScope> m_scope;
    bool m_complete = false;
    QMetaObject::Connection m_searchConnection;
    QMetaObject::Connection m_switchConnection;
    QString m_text;
    QString m_pendingText;
    bool m_focused = false;
    bool m_fieldShown = true;
    QTimer m_pause;
};

// The field that holds the window's search focus target, for the search shortcut's action:
//   GlobalSearchAction { target: searchFocus.field }
//   SearchFocusTarget { id: searchFocus; scope: Shell.scope }
class SearchFocusTarget : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppScope *scope READ scope WRITE setScope NOTIFY scopeChanged)
    // None while no search field is on screen.
    Q_PROPERTY(QQuickItem *field READ field NOTIFY fieldChanged)

public:
    using QObject::QObject;

    AppScope *scope() const;
    void setScope(AppScope *scope);
    QQuickItem *field() const;

signals:
    void scopeChanged();
    void fieldChanged();

private:
    QPointer<AppScope> m_scope;
    QMetaObject::Connection m_connection;
};
