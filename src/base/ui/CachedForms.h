#pragma once
// Forms that are taken from the form cache and given back after use. Modal results: 1 for OK, 2 for
// Cancel, Esc and the window's close button.

#include <QDialog>

#include <functional>
#include <memory>
#include <typeindex>

enum : int { mrNone = 0, mrOK = 1, mrCancel = 2 };

class TCachedForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCachedForm(QWidget* parent = nullptr);

    // The creation handler: run once the form is made and again each time the cache hands it out.
    virtual void FormCreate();
    std::function<void(TCachedForm* sender)> OnCreate;

    void accept() override;
    void reject() override;
    int GetModalResult() const { return result(); }
    void SetModalResult(int value) { done(value); }
};

using TCachedFormFactory = std::function<std::unique_ptr<TCachedForm>()>;
TCachedForm* GetCachedForm(std::type_index formClass, const TCachedFormFactory& create);
template <class T> T* GetCachedForm()
{
    return static_cast<T*>(GetCachedForm(typeid(T), [] { return std::make_unique<T>(); }));
}
void ReleaseCachedForm(TCachedForm* form);
void FreeCachedForm(TCachedForm* form);
